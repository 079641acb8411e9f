#pragma once

// What an editor dialog is asked to do with its record.
enum TDBActionMode {
    amIns, // a new record
    amEdt, // edit an existing record
    amDel, // delete the record
    amCop, // a new record copied from an existing one
};
