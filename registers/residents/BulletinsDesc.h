#pragma once

#include "BullRec.h"
#include "EditorDesc.h"
#include "ListDesc.h"

// "Объявления": the organization's announcements in force, created and edited in the editor
// "Объявление". A new announcement is written by the window's user, for the whole served stock,
// and only for the user's own organization (the portal files it under its author's).
namespace BulletinsDesc {

const TListDesc<TBullRec>& List();
const TRegisterDesc<TBullRec>& Desc();
// The editor takes the server's time as the time of the save.
const TEditorDesc<TBullRec>& Editor();

} // namespace BulletinsDesc
