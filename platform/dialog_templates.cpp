// The dialog templates the executable carries: the About box.

#include "platform/dialog_template.h"
#include "platform/resource_ids.h"

namespace platform {
namespace {

// Constant tables describe the dialog and a lookup by resource id hands out pointers into them;
// all of it has static storage, so the views, the span and the returned pointer stay valid for the
// whole run.
constexpr DWORD kText = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;

// A picture's size here still counts: at an average character width of 6, 217 units give 326
// pixels, and a wider bitmap enlarges the whole box's units.
constexpr DialogControl kAboutControls[] = {
    {1000, kText | SS_NOTIFY, {240, 85, 113, 20}, "https://palmcrest.example.org/", 0},
    {IDC_STATIC, WS_CHILD | WS_VISIBLE | SS_BITMAP, {233, 17, 73, 25}, {}, kPictureTitle},
    {1002, kText, {231, 48, 88, 10}, "Programmed/designed by:", 0},
    {1003, kText, {240, 59, 99, 11}, "The Palmcrest developers", 0},
    {1004, kText, {231, 75, 101, 9}, "Published by:", 0},
    {1005, kText, {260, 157, 64, 11}, "v1.5 16/05/2004", 0},
    {1006, WS_CHILD | WS_VISIBLE | SS_BITMAP, {7, 10, 217, 156}, {}, kPictureIslet},
    {1007,
     kText | SS_CENTER,
     {231, 106, 112, 47},
     "\"The sea falls faster than it rises, and the palms wait for both.\"",
     0},
};

constexpr DialogTemplate kAboutTemplate{
    141,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT,
    {0, 0, 363, 175},
    "About",
    8,
    "MS Sans Serif",
    kAboutControls,
};

// A template is found only if listed here.
constexpr const DialogTemplate* kTemplates[] = {&kAboutTemplate};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    // The first match wins, so ids must differ.
    for (const DialogTemplate* t : kTemplates) {
        if (t->id == id) return t;
    }
    // DoModal turns this into -1.
    return nullptr;
}

}  // namespace platform
