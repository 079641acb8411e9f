#pragma once

#include <QString>

class TVSTree;

// "В текстовый файл" of a grid: asks for the file (named after `title`; an existing file is
// overwritten only when the user agrees), writes it as VSTExportToText does (`columnCount` the same)
// and opens the file it wrote. When nothing opens text files, the user is told where the file was
// written and may open its folder. An empty grid writes and opens nothing.
void VSTExportToTextAsked(TVSTree* tree, const QString& title, int columnCount = -1);
