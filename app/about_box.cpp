/*
 * Runs the modal About dialog and reacts to its events. DoModal blocks while the box is open;
 * OnInitDialog first binds the link label to its control, then gives it an underlined font. A
 * click on that control opens the label's own text through the shell.
 */
#include "app/about_box.h"

#include "platform/resource_ids.h"
#include "platform/shell.h"
#include "render/opengl.h"

namespace {

constexpr int kAboutTemplateId = 141;
constexpr int kLinkControlId = 1000;
constexpr platform::COLORREF kLinkBlue = platform::RGB(0, 0, 255);
constexpr platform::COLORREF kLightGrey = platform::RGB(192, 192, 192);

}  // namespace

void CLinkLabel::OnMouseMove() { SetCursor(kCursorHand); }

void CLinkLabel::CtlColor(platform::ControlColours& colours) {
    colours.text = kLinkBlue;
    colours.background = kLightGrey;
}

CAboutBox::CAboutBox(COpenGL* gl) : m_pGL(gl), m_dialog(kAboutTemplateId, *this) {}

CAboutBox::~CAboutBox() = default;

int CAboutBox::DoModal() {
    const int result = m_dialog.DoModal();
    // The box's window is gone: so goes the font made for its link.
    m_underlinedFont.reset();
    return result;
}

void CAboutBox::DoDataExchange() { m_link.Attach(m_dialog, kLinkControlId); }

BOOL CAboutBox::OnInitDialog() {
    // The label must be attached first, since the font is read from and set on the control behind
    // it.
    DoDataExchange();
    std::optional<platform::FontDescription> font = m_link.GetFont();
    if (font) {
        font->underline = true;
        m_underlinedFont = platform::CreateFontIndirect(*font);
        if (m_underlinedFont) m_link.SetFont(*m_underlinedFont, true);
    }
    return 1;
}

// The control id is ignored, so the same grey applies whichever control asks, and the text colour
// is left alone.
void CAboutBox::OnCtlColor(std::optional<int>, platform::ControlColours& colours) { colours.background = kLightGrey; }

void CAboutBox::OnMove() {
    if (m_pGL != nullptr) m_pGL->SwapBuffers();
}

void CAboutBox::OnControlClicked(int controlId) {
    if (controlId == kLinkControlId) OnLinkClicked();
}

void CAboutBox::OnLinkClicked() { platform::ShellOpen(m_link.GetWindowText()); }
