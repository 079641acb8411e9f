#pragma once

// The metadata description (its table_id in the metadata tables) of a building's passport: the
// passport window shows and edits its fields, the readiness window counts the ones left empty.
inline constexpr int PassportDescription = 1;
