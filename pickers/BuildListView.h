#pragma once

class TVSTree;

// The look the building lists share: one column filling the width, no header, whole-row single
// selection, no editing; typing jumps to the matching row.
void SetUpBuildList(TVSTree* tree);
