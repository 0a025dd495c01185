// Prints the dialog base units of the dialog font on this display ("<width> <height>" in
// pixels), so that a window test can work out the sizes a dialog should have.

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dialog_font.h"

int main(int argc, char** argv) {
    setenv("GDK_BACKEND", "x11", 1);
    wxApp::SetInstance(new wxApp);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return 1;
    const platform::DialogBaseUnits base = platform::MeasureDialogBaseUnits(platform::TemplateFont(8));
    std::printf("%d %d\n", base.averageCharWidth, base.charHeight);
    return 0;
}
