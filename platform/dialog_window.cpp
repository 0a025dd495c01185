// Modal dialogs over wxWidgets: the template's controls become child windows at their
// dialog-unit places converted with the dialog font's measures; texts are drawn by generic
// (self-painting) static texts, which, unlike native labels, have a window of their own to
// receive the pointer and show a cursor over their whole area.

#include "platform/dialog_window.h"

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/generic/stattextg.h>
#include <wx/image.h>
#include <wx/statbmp.h>

#include <map>
#include <vector>

#include "platform/dialog_bitmap.h"
#include "platform/dialog_cursor.h"
#include "platform/dialog_font_native.h"
#include "platform/dialog_template.h"
#include "platform/native_window.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace platform {
namespace {

// Runs a template as a modal wxDialog and carries its events to the owner. DoModal builds the
// window on its stack and publishes it through m_window; only then can OnInitDialog attach
// StaticControl objects, which look their control up by id on each call. Colours are asked for
// after that, so attached controls have a say in them. Mouse, focus and key handlers then lead to
// the attached control or to DialogEvents until EndModal ends the loop and m_window is cleared,
// after which the StaticControl calls do nothing.
wxColour ToWxColour(COLORREF colour) {
    return wxColour(static_cast<unsigned char>(colour & 0xFF), static_cast<unsigned char>((colour >> 8) & 0xFF),
                    static_cast<unsigned char>((colour >> 16) & 0xFF));
}

// The picture of a "BITMAP" resource, or an invalid bitmap when it is absent or unreadable.
wxBitmap LoadBitmapResource(int id) {
    const std::optional<ResourceBytes> bytes = FindResource("BITMAP", id);
    if (!bytes) return wxNullBitmap;
    std::optional<DecodedPixels> pixels = DecodeDib(*bytes);
    if (!pixels) return wxNullBitmap;
    wxImage image(pixels->width, pixels->height, false);
    std::copy(pixels->bytes.begin(), pixels->bytes.end(), image.GetData());
    return wxBitmap(image);
}

// Gives nullopt when the resource is missing, cannot be decoded or makes no usable cursor, so a
// caller can leave the pointer alone.
std::optional<wxCursor> LoadCursorResource(int id) {
    const std::optional<ResourceBytes> bytes = FindResource("CURSOR", id);
    if (!bytes) return std::nullopt;
    const std::optional<CursorImage> cursor = DecodeCursor(*bytes);
    if (!cursor) return std::nullopt;
    const DecodedPixels& px = cursor->pixels;
    // The false skips clearing the pixels, as the loop below writes each one. InitAlpha must come
    // before GetAlpha, which has no buffer to return until then.
    wxImage image(px.width, px.height, false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    // Splits four-byte pixels into the separate colour and alpha planes wxImage keeps: pixel 2 is
    // read from bytes 8 to 11, its colour goes to rgb[6] to rgb[8] and its opacity to alpha[2].
    for (std::size_t i = 0; i < static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height); ++i) {
        rgb[i * 3] = px.bytes[i * 4];
        rgb[i * 3 + 1] = px.bytes[i * 4 + 1];
        rgb[i * 3 + 2] = px.bytes[i * 4 + 2];
        alpha[i] = px.bytes[i * 4 + 3];
    }
    // The hot spot travels as image options, which the wxCursor constructor reads, so both must be
    // set before the cursor is made.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, cursor->hotSpotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, cursor->hotSpotY);
    wxCursor made(image);
    if (!made.IsOk()) return std::nullopt;
    return made;
}

}  // namespace

void OfferMoveAndCloseOnly(wxWindow* box) {
    GtkWidget* widget = box != nullptr ? box->GetHandle() : nullptr;
    if (widget == nullptr) return;
    if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr) return;
    gdk_window_set_decorations(window,
                               static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    gdk_window_set_functions(window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
}

struct ModalDialog::Window : public wxDialog {
    // Joins a template item to its child window. The item points into the template's static data,
    // the window belongs to the dialog as its parent, and attached is a borrowed pointer to the
    // owner's object.
    struct Control {
        const DialogControl* item;
        wxWindow* window;
        // The template's text as given. Wrap puts line breaks into the label, so reading and
        // copying use this string instead.
        std::string text;
        StaticControl* attached = nullptr;
    };

    Window(DialogEvents& events, const DialogTemplate& dialogTemplate)
        : wxDialog(wxTheApp->GetTopWindow(), wxID_ANY,
                   wxString::FromUTF8(dialogTemplate.caption.data(), dialogTemplate.caption.size()), wxDefaultPosition,
                   wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
          m_events(events) {
        const FontDescription fontDescription = TemplateFont(dialogTemplate.fontPointSize);
        const wxFont font = ToWxFont(fontDescription);
        SetFont(font);
        // The font's units, or larger ones where a picture would not fit its rectangle in them:
        // the box and every control grow alike, so no picture is cut and no text is covered.
        DialogBaseUnits base = MeasureDialogBaseUnits(fontDescription);
        std::map<const DialogControl*, wxBitmap> bitmaps;
        for (const DialogControl& item : dialogTemplate.controls) {
            if (!IsPicture(item)) continue;
            const wxBitmap& bitmap = bitmaps[&item] = LoadBitmapResource(item.bitmapId);
            if (bitmap.IsOk()) base = UnitsHolding(base, item.rect, bitmap.GetWidth(), bitmap.GetHeight());
        }
        const RECT client = DialogRectToPixels(dialogTemplate.rect, base);
        SetClientSize(client.right - client.left, client.bottom - client.top);

        for (const DialogControl& item : dialogTemplate.controls) {
            const RECT r = DialogRectToPixels(item.rect, base);
            const wxPoint at(r.left, r.top);
            Control control{&item, nullptr, std::string(item.text)};
            if (IsPicture(item)) {
                const wxBitmap& bitmap = bitmaps[&item];
                // A picture takes its bitmap's size; without a bitmap it shows nothing.
                const wxSize size = bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
                control.window = new wxStaticBitmap(this, wxID_ANY, bitmap, at, size);
            } else {
                const long align = (item.style & SS_TYPEMASK) == SS_CENTER ? wxALIGN_CENTRE_HORIZONTAL : wxALIGN_LEFT;
                auto* text =
                    new wxGenericStaticText(this, wxID_ANY, wxString::FromUTF8(control.text), at,
                                            wxSize(r.right - r.left, r.bottom - r.top), align | wxST_NO_AUTORESIZE);
                text->SetFont(font);
                text->Wrap(r.right - r.left);
                control.window = text;
                BindControl(text, item);
            }
            m_controls.push_back(control);
        }
        SetToolkitWindowIcons(this);
        // A dialog of fixed size that ends with its owner's command: it moves and closes.
        OfferMoveAndCloseOnly(this);
        Bind(wxEVT_CHAR_HOOK, &Window::OnCharHook, this);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(IDCANCEL); });
        Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
            m_events.OnMove();
            event.Skip();
        });
    }

    // Returns the first match in template order, so of several controls sharing IDC_STATIC only
    // the first can be reached. The pointer goes into m_controls, which no longer grows once the
    // constructor is done.
    Control* Find(int controlId) {
        for (Control& c : m_controls) {
            if (c.item->id == controlId) return &c;
        }
        return nullptr;
    }

    // Asks the owner (and attached controls first) for the colours of the box and of each control.
    void ApplyColours() {
        ControlColours box;
        m_events.OnCtlColor(std::nullopt, box);
        if (box.background) SetBackgroundColour(ToWxColour(*box.background));
        for (Control& c : m_controls) {
            ControlColours colours;
            // The attached control fills in its colours first and the owner gets the same object
            // afterwards, so the owner can see and replace that choice.
            if (c.attached != nullptr) c.attached->CtlColor(colours);
            m_events.OnCtlColor(c.item->id, colours);
            if (colours.text) c.window->SetForegroundColour(ToWxColour(*colours.text));
            if (colours.background) c.window->SetBackgroundColour(ToWxColour(*colours.background));
            c.window->Refresh();
        }
    }

    void ShowCursor(Control& control, int cursorResourceId) {
        auto found = m_cursors.find(cursorResourceId);
        if (found == m_cursors.end())
            found = m_cursors.emplace(cursorResourceId, LoadCursorResource(cursorResourceId)).first;
        if (found->second) control.window->SetCursor(*found->second);
    }

private:
    void BindControl(wxWindow* window, const DialogControl& item) {
        const int id = item.id;
        auto mouseMove = [this, id](wxMouseEvent& event) {
            if (Control* c = Find(id); c != nullptr && c->attached != nullptr) c->attached->OnMouseMove();
            event.Skip();
        };
        window->Bind(wxEVT_MOTION, mouseMove);
        // The pointer's arrival counts as a move too: a cursor set during the first motion
        // over a window would only show at the next one.
        window->Bind(wxEVT_ENTER_WINDOW, mouseMove);
        if ((item.style & SS_NOTIFY) != 0) {
            window->Bind(wxEVT_LEFT_DOWN, [this, id](wxMouseEvent& event) {
                m_events.OnControlClicked(id);
                event.Skip();
            });
            // A control that reacts to a click (a link) is reached with Tab too; while it has the
            // keyboard its text is drawn inverted, over the text's own extent (the control may
            // be larger: a click anywhere on it counts).
            gtk_widget_set_can_focus(window->GetHandle(), TRUE);
            window->Bind(wxEVT_PAINT, [window](wxPaintEvent& event) {
                if (wxWindow::FindFocus() != window) {
                    event.Skip();
                    return;
                }
                wxPaintDC dc(window);
                dc.SetBackground(wxBrush(window->GetBackgroundColour()));
                dc.Clear();
                dc.SetFont(window->GetFont());
                const wxString label = window->GetLabel();
                wxCoord width = 0;
                wxCoord height = 0;
                dc.GetMultiLineTextExtent(label, &width, &height);
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(window->GetForegroundColour()));
                dc.DrawRectangle(0, 0, width, height);
                dc.SetTextForeground(window->GetBackgroundColour());
                dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                dc.DrawText(label, 0, 0);
            });
            window->Bind(wxEVT_SET_FOCUS, [window](wxFocusEvent& event) {
                window->Refresh();
                event.Skip();
            });
            window->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
                ApplyColours();
                event.Skip();
            });
            m_notify.push_back(id);
        }
    }

    // The control with SS_NOTIFY that has the keyboard, if any.
    Control* FocusedNotify() {
        const wxWindow* focus = wxWindow::FindFocus();
        for (const int id : m_notify) {
            if (Control* c = Find(id); c != nullptr && c->window == focus) return c;
        }
        return nullptr;
    }

    // Tab goes round the controls that take the keyboard and the box itself (where Enter is OK).
    void FocusNext(bool back) {
        if (m_notify.empty()) return;
        Control* focused = FocusedNotify();
        std::size_t at = m_notify.size();  // the box
        for (std::size_t i = 0; focused != nullptr && i < m_notify.size(); ++i) {
            if (m_notify[i] == focused->item->id) at = i;
        }
        const std::size_t stops = m_notify.size() + 1;
        const std::size_t next = (at + (back ? stops - 1 : 1)) % stops;
        if (next == m_notify.size()) {
            // The box itself: its client area takes the keyboard, so that the keys still come
            // to OnCharHook (with no focus at all the toolkit would swallow them).
            gtk_widget_set_can_focus(m_wxwindow, TRUE);
            gtk_widget_grab_focus(m_wxwindow);
            if (focused != nullptr) ApplyColours();
        } else if (Control* c = Find(m_notify[next]); c != nullptr) {
            gtk_widget_grab_focus(c->window->GetHandle());
        }
    }

    // The hook sees keys before the focused child does. A case that returns without Skip consumes
    // its key, so Space does nothing while the box has the focus; keys not handled here are passed
    // on.
    void OnCharHook(wxKeyEvent& event) {
        Control* link = FocusedNotify();
        switch (event.GetKeyCode()) {
            case WXK_ESCAPE: EndModal(IDCANCEL); return;
            case WXK_TAB: FocusNext(event.ShiftDown()); return;
            case WXK_SPACE:
                if (link != nullptr) m_events.OnControlClicked(link->item->id);
                return;
            case WXK_RETURN:
            case WXK_NUMPAD_ENTER:
                if (link != nullptr) {
                    m_events.OnControlClicked(link->item->id);
                } else {
                    EndModal(IDOK);
                }
                return;
            case 'C':
                // Ctrl+C copies what the control says (a link: its address).
                if (link != nullptr && event.GetModifiers() == wxMOD_CONTROL) {
                    CopyToClipboard(link->text);
                    return;
                }
                event.Skip();
                return;
            default: event.Skip(); return;
        }
    }

    DialogEvents& m_events;
    std::vector<Control> m_controls;
    std::vector<int> m_notify;  // the controls with SS_NOTIFY, in template order
    std::map<int, std::optional<wxCursor>> m_cursors;
};

// Works only while DoModal runs, from OnInitDialog on. On failure this object keeps its earlier
// binding; on success it takes the place of an object attached to the same control before.
bool StaticControl::Attach(ModalDialog& dialog, int controlId) {
    if (dialog.m_window == nullptr) return false;
    ModalDialog::Window::Control* control = dialog.m_window->Find(controlId);
    if (control == nullptr) return false;
    control->attached = this;
    m_dialog = &dialog;
    m_controlId = controlId;
    return true;
}

std::string StaticControl::GetWindowText() const {
    if (m_dialog == nullptr || m_dialog->m_window == nullptr) return {};
    const ModalDialog::Window::Control* control = m_dialog->m_window->Find(m_controlId);
    return control != nullptr ? control->text : std::string();
}

// Reads the font from the live window, so after SetFont it describes the new one. Nullopt means
// not attached or the dialog has ended.
std::optional<FontDescription> StaticControl::GetFont() const {
    if (m_dialog == nullptr || m_dialog->m_window == nullptr) return std::nullopt;
    const ModalDialog::Window::Control* control = m_dialog->m_window->Find(m_controlId);
    if (control == nullptr) return std::nullopt;
    return FromWxFont(control->window->GetFont());
}

void StaticControl::SetFont(const DialogFont& font, bool redraw) {
    if (m_dialog == nullptr || m_dialog->m_window == nullptr) return;
    ModalDialog::Window::Control* control = m_dialog->m_window->Find(m_controlId);
    if (control == nullptr) return;
    // Only the font changes: the box keeps its size and the text is not wrapped again for the new
    // letters.
    control->window->SetFont(font.Get().font);
    if (redraw) control->window->Refresh();
}

void StaticControl::SetCursor(int cursorResourceId) {
    if (m_dialog == nullptr || m_dialog->m_window == nullptr) return;
    if (ModalDialog::Window::Control* control = m_dialog->m_window->Find(m_controlId)) {
        m_dialog->m_window->ShowCursor(*control, cursorResourceId);
    }
}

// Only stores its arguments; an unknown template id shows up as -1 from DoModal. The events object
// is held by reference and must outlive this one.
ModalDialog::ModalDialog(int templateId, DialogEvents& events) : m_templateId(templateId), m_events(events) {}

// Nothing to release: m_window merely points at the window on DoModal's stack.
ModalDialog::~ModalDialog() = default;

int ModalDialog::DoModal() {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_templateId);
    // The last test refuses a nested call on the same object, which would overwrite m_window while
    // the outer dialog still needs it.
    if (dialogTemplate == nullptr || wxTheApp == nullptr || m_window != nullptr) return -1;
    // A modal dialog may live on the stack: the toolkit does not delete it after ShowModal.
    Window window(m_events, *dialogTemplate);
    // Set before OnInitDialog, because Attach and the other StaticControl calls reach the controls
    // through this pointer.
    m_window = &window;
    m_events.OnInitDialog();
    window.ApplyColours();
    if ((dialogTemplate->style & DS_CENTER) != 0) window.CentreOnScreen();
    const int result = window.ShowModal();
    // Cleared before the window is destroyed on return, so StaticControl calls made later find no
    // dialog instead of a dead one.
    m_window = nullptr;
    return result;
}

void ModalDialog::EndDialog(int result) {
    // The dialog is modal only inside ShowModal, so a call from OnInitDialog has no effect, nor
    // has one after the dialog has ended.
    if (m_window != nullptr && m_window->IsModal()) m_window->EndModal(result);
}

}  // namespace platform
