#pragma once

#include <QString>

// The yearly note of a register: a short text per organization and year that the portal shows
// when the register has no entries for that year (table Rep_notes, one row per year, organization
// and register).
enum class TRepNote : int {
    RedFees = 1,   // fee reductions
    DelBuilds = 2, // terminated contracts
    BadWorks = 3,  // poor-quality work findings
};

// The label of the note prompt of a register.
QString YearlyNoteLabel(TRepNote register_);

// The stored text; empty when there is none.
QString LoadYearlyNote(TRepNote register_, int year, const QString& orgINN);
// Replaces the stored text (an empty text is stored as an empty note).
void StoreYearlyNote(TRepNote register_, int year, const QString& orgINN, const QString& text);

// "Примеч.": shows the stored note of the year in the text prompt ("Примечание (на <year> год)",
// up to 160 characters, an empty text accepted) and stores the edited text on OK. Returns true
// when it was stored.
bool EditYearlyNote(TRepNote register_, int year, const QString& orgINN);
