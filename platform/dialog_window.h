#pragma once
// Modal dialogs built from the executable's dialog templates, and the static controls in
// them that a dialog's owner attaches to, so that the control's own messages reach it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dialog_font.h"
#include "platform/message_box.h"
#include "platform/types.h"

namespace platform {

constexpr int IDCANCEL = 2;

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;
[[nodiscard]] constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// The colours a control (or the dialog itself) is painted with; unset ones keep the defaults.
struct ControlColours {
    std::optional<COLORREF> text;
    std::optional<COLORREF> background;
};

class ModalDialog;

// One static control of a running dialog, seen by the dialog's owner.
class StaticControl {
public:
    StaticControl() = default;
    virtual ~StaticControl() = default;
    StaticControl(const StaticControl&) = delete;
    StaticControl& operator=(const StaticControl&) = delete;

    // Binds this object to the control with that id, so that OnMouseMove and CtlColor run
    // for it; false when the dialog has no such control.
    bool Attach(ModalDialog& dialog, int controlId);
    [[nodiscard]] bool Attached() const { return m_dialog != nullptr; }
    [[nodiscard]] int ControlId() const { return m_controlId; }

    [[nodiscard]] std::string GetWindowText() const;
    [[nodiscard]] std::optional<FontDescription> GetFont() const;
    // The control keeps a reference to the font only while the font lives.
    void SetFont(const DialogFont& font, bool redraw);
    // Shows the pointer of that "CURSOR" resource while it is over the control; a resource
    // that is absent or unreadable leaves the pointer as it is.
    void SetCursor(int cursorResourceId);

    // The pointer moved over the control.
    virtual void OnMouseMove() {}
    // The control is about to be painted; it may choose its colours.
    virtual void CtlColor(ControlColours& colours) { (void)colours; }

private:
    friend class ModalDialog;
    ModalDialog* m_dialog = nullptr;
    int m_controlId = 0;
};

// What the owner of a dialog does with its messages.
class DialogEvents {
public:
    virtual ~DialogEvents() = default;
    // The controls exist; returns 1 (true).
    virtual BOOL OnInitDialog() { return 1; }
    // The dialog moved on the screen.
    virtual void OnMove() {}
    // A control with SS_NOTIFY was clicked anywhere on its area.
    virtual void OnControlClicked(int controlId) { (void)controlId; }
    // A control (controlId) or the dialog itself (nullopt) is about to be painted; runs after
    // the control's own CtlColor when the control is attached.
    virtual void OnCtlColor(std::optional<int> controlId, ControlColours& colours) {
        (void)controlId;
        (void)colours;
    }
};

// A dialog made from a template, run modally over the application's main window. Escape and
// Enter end it (with IDCANCEL and IDOK), and so does its close button (IDCANCEL). Of the static
// controls only those with SS_NOTIFY take the keyboard, with Tab: Enter or Space then counts as
// a click on it, Ctrl+C copies its text.
class ModalDialog {
public:
    ModalDialog(int templateId, DialogEvents& events);
    ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Creates the window, runs it until it ends and destroys it. Returns how it ended, or -1
    // when the template does not exist or no application is running.
    int DoModal();
    // Ends a running dialog with that result.
    void EndDialog(int result);

    struct Window;

private:
    friend class StaticControl;
    int m_templateId;
    DialogEvents& m_events;
    Window* m_window = nullptr;  // while DoModal runs
};

}  // namespace platform
