// Palmcrest: the program's entry point hands over to the application object.

#include "app/main_app.h"

#if __has_include("audio/tonalink_openal/install.h")
#include "audio/tonalink_openal/install.h"
#define PALMCREST_HAVE_AUDIO_BACKEND 1
#endif

CMainApp theApp;

int main(int argc, char** argv) {
#ifdef PALMCREST_HAVE_AUDIO_BACKEND
    tonalink_openal::InstallPlatform();
#endif
    return theApp.Run(argc, argv);
}
