#pragma once
// Dialog templates: a dialog's caption, size, font and controls as data, the way the
// executable carries them, and the lookup of a template by its resource id.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dialog_units.h"
#include "platform/window_styles.h"

namespace platform {

// The dialog and static-control style bits a template uses, with their usual values (the
// window style bits are window_styles.h's).
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x800;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOTIFY = 0x100;

// The id of controls that nothing refers to.
constexpr int IDC_STATIC = -1;

// One static control: text (left-aligned or centred) or a picture from a bitmap resource.
struct DialogControl {
    int id = IDC_STATIC;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DialogRect rect;        // dialog units; a picture takes its bitmap's size instead
    std::string_view text;  // texts only
    int bitmapId = 0;       // pictures only: the "BITMAP" resource shown
};

struct DialogTemplate {
    int id = 0;
    DWORD style = 0;
    DialogRect rect;  // dialog units
    std::string_view caption;
    int fontPointSize = 8;
    std::string_view fontFace;  // as the template names it; the nearest installed sans serves
    std::span<const DialogControl> controls;
};

// The template with that resource id, or nullptr when the executable has none.
[[nodiscard]] const DialogTemplate* FindDialogTemplate(int id);

[[nodiscard]] constexpr bool IsPicture(const DialogControl& control) {
    return (control.style & SS_TYPEMASK) == SS_BITMAP;
}

}  // namespace platform
