#pragma once

class QCoreApplication;

// Makes Qt's own texts (file dialogs, standard buttons, the context menus of text boxes) Russian:
// loads Qt's Russian translations from the "translations" folder beside the program (where the
// setup puts them), else from Qt's own translations folder. False when none was found; the texts
// then stay English.
bool LoadQtTranslations(QCoreApplication& app);
