#pragma once
// CAboutBox: the modal About box with the program's title picture, the islet picture, the
// credits, the quotation, the version and the link to the publisher's site.

class COpenGL;

class CAboutBox {
public:
    // gl: the main window's rendering context, presented again on every move of the box.
    explicit CAboutBox(COpenGL* gl);
    ~CAboutBox();
    CAboutBox(const CAboutBox&) = delete;
    CAboutBox& operator=(const CAboutBox&) = delete;

    // Runs the box modally until Escape, Enter or the close button ends it.
    int DoModal();

    COpenGL* m_pGL;
};
