#pragma once
// CAboutBox: the modal About box with the program's title picture, the islet picture, the
// credits, the quotation, the version and the link to the publisher's site.

#include <memory>
#include <optional>

#include "platform/dialog_font.h"
#include "platform/dialog_window.h"

class COpenGL;

// CLinkLabel: the publisher's address, drawn in blue, with the hand pointer over it.
class CLinkLabel : public platform::StaticControl {
public:
    // The hand is set again on every move, as the pointer crosses the link.
    void OnMouseMove() override;
    // Blue text on the box's light grey.
    void CtlColor(platform::ControlColours& colours) override;
};

class CAboutBox : private platform::DialogEvents {
public:
    // gl: the main window's rendering context, presented again on every move of the box.
    explicit CAboutBox(COpenGL* gl);
    ~CAboutBox() override;
    CAboutBox(const CAboutBox&) = delete;
    CAboutBox& operator=(const CAboutBox&) = delete;

    // Runs the box modally until Escape, Enter or the close button ends it.
    int DoModal();

    COpenGL* m_pGL;
    CLinkLabel m_link;  // control 1000
    // Made for each opening from the link's font with the underline added; the link keeps
    // the dialog's font if it cannot be made.
    std::unique_ptr<platform::DialogFont> m_underlinedFont;

private:
    void DoDataExchange();
    BOOL OnInitDialog() override;
    void OnCtlColor(std::optional<int> controlId, platform::ControlColours& colours) override;
    void OnMove() override;
    void OnControlClicked(int controlId) override;
    void OnLinkClicked();

    platform::ModalDialog m_dialog;
};
