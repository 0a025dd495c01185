// The program's icons on a real toolkit window under Xvfb, as the desktop reads them.

// GoogleTest comes before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "platform/native_window.h"
#include "platform/resources.h"
#include "platform/window_icon.h"
#include "tests/support/xvfb_server.h"

namespace {

// Serves PNG icons to SetWindowIcons through a test resource table and reads back from the X
// server which sizes the window offers. One private server and one toolkit are started for the
// suite and shared by its tests. The order matters where icons are expected: the table is set
// first, then SetWindowIcons is called on the frame, and only then does ShownIconSizes show it and
// poll the property.
std::vector<unsigned char> Png(int size) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 20, 140, 60);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::vector<unsigned char> bytes(out.GetLength());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

class WindowIconTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new XvfbServer;
        // Both variables must be set before wxEntryStart, because GTK picks its backend and opens
        // its display while it initialises.
        setenv("DISPLAY", s_server->DisplayName().c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        static int argc = 1;
        static char name[] = "window_icon_test";
        static char* argv[] = {name, nullptr};
        // Without an instance set here wxEntryStart would fall back to a console application,
        // which cannot have windows.
        wxApp::SetInstance(new wxApp);
        s_toolkit = wxEntryStart(argc, argv);
        // wxWidgets starts with only the BMP handler; without this one Png() would get no bytes
        // from SaveFile. wxImage owns the handler.
        if (s_toolkit) wxImage::AddHandler(new wxPNGHandler);
    }
    static void TearDownTestSuite() {
        platform::SetResourceTableForTesting({});
        // The toolkit closes its display connection here, before the server is stopped. A client
        // that loses its server gets a fatal Xlib I/O error, which by default ends the process.
        if (s_toolkit) wxEntryCleanup();
        delete s_server;
    }
    void SetUp() override { ASSERT_TRUE(s_toolkit) << "no X server for the toolkit"; }

    // The icon sizes the window's _NET_WM_ICON property offers the desktop, once it is shown.
    static std::set<int> ShownIconSizes(wxFrame& frame) {
        // The X window exists only once the widget is realised, so the id below can't be fetched
        // before Show.
        frame.Show();
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        const Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(frame.GetHandle()));
        const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
        std::set<int> sizes;
        // The property may arrive late, so it is polled up to 50 times with 20 ms pauses, about a
        // second in all. An empty set comes back if it never appears.
        for (int attempt = 0; attempt < 50 && sizes.empty(); ++attempt) {
            wxTheApp->Yield(true);
            XSync(display, False);
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The length is counted in 32-bit units, so 1 << 24 asks for up to 64 MB and gets the
            // whole property in one read.
            if (XGetWindowProperty(display, xid, property, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count,
                                   &after, &data) == Success &&
                data != nullptr) {
                // Each icon: width, height, then width * height pixels.
                const auto* values = reinterpret_cast<const unsigned long*>(data);
                // Xlib hands format-32 items over as unsigned long, whatever the width of that
                // type. With a 48 and a 256 pixel icon the second header is at 2 + 48 * 48 = 2306,
                // and the next step, 67844, equals count and ends the loop.
                for (unsigned long i = 0; i + 1 < count; i += 2 + values[i] * values[i + 1]) {
                    sizes.insert(static_cast<int>(values[i]));
                }
                XFree(data);
            }
            if (sizes.empty()) wxMilliSleep(20);
        }
        return sizes;
    }

    static XvfbServer* s_server;
    static bool s_toolkit;
};
XvfbServer* WindowIconTest::s_server = nullptr;
bool WindowIconTest::s_toolkit = false;

// Owns the PNG bytes that the table points into, so it must outlive the use of its table. A copy's
// table would still point into the original's vectors. An empty vector gets no ICON entry.
struct Icons {
    std::vector<unsigned char> first, second;
    std::vector<platform::EmbeddedResource> table;
    Icons(std::vector<unsigned char> a, std::vector<unsigned char> b) : first(std::move(a)), second(std::move(b)) {
        if (!first.empty()) table.push_back({"ICON", 1, first.data(), first.data() + first.size()});
        if (!second.empty()) table.push_back({"ICON", 2, second.data(), second.data() + second.size()});
        table.push_back({"BITMAP", 1, second.data(), second.data() + second.size()});  // not an icon
    }
};

TEST_F(WindowIconTest, WindowOffersEveryIconSize) {
    Icons icons(Png(48), Png(256));
    platform::SetResourceTableForTesting(icons.table);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    platform::NativeWindow window;
    window.frame = frame;
    EXPECT_TRUE(platform::SetWindowIcons(&window));
    EXPECT_EQ(ShownIconSizes(*frame), (std::set<int>{48, 256}));
    // Top-level windows are released with Destroy, which defers the deletion until pending events
    // are dealt with, and not with delete.
    frame->Destroy();
}

TEST_F(WindowIconTest, WindowTakesEveryIconOfTheProgram) {
    platform::SetResourceTableForTesting({});  // the program's own table
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    platform::NativeWindow window;
    window.frame = frame;
    EXPECT_TRUE(platform::SetWindowIcons(&window));
    // All but the 512-pixel icon, too large for the toolkit's window property: not even decoded
    // for the window (put before the others, it would take them all out with it).
    EXPECT_EQ(ShownIconSizes(*frame), (std::set<int>{16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256}));
    const wxIconBundle offered = frame->GetIcons();
    // The property is read into a set, which hides duplicates; the bundle's count of 12 matches
    // the 12 sizes above one for one.
    EXPECT_EQ(offered.GetIconCount(), 12u);
    for (size_t i = 0; i < offered.GetIconCount(); ++i) EXPECT_LT(offered.GetIconByIndex(i).GetWidth(), 512);
    frame->Destroy();
}

TEST_F(WindowIconTest, AnIconThatDoesNotDecodeIsLeftOut) {
    // Starts like a PNG signature but breaks off after seven bytes, so it fails in decoding and
    // not for want of data. The good icon beside it still makes the call succeed.
    Icons icons(std::vector<unsigned char>{0x89, 'P', 'N', 'G', 0, 1, 2}, Png(256));
    platform::SetResourceTableForTesting(icons.table);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    platform::NativeWindow window;
    window.frame = frame;
    EXPECT_TRUE(platform::SetWindowIcons(&window));
    EXPECT_EQ(ShownIconSizes(*frame), (std::set<int>{256}));
    frame->Destroy();
}

TEST_F(WindowIconTest, FailsWithoutIconsOrWindow) {
    // The table still holds its BITMAP entry. A wholly empty one would select the program's own
    // resources, and icons would be found.
    Icons none({}, {});
    platform::SetResourceTableForTesting(none.table);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    platform::NativeWindow window;
    window.frame = frame;
    EXPECT_FALSE(platform::SetWindowIcons(&window));
    EXPECT_TRUE(frame->GetIcons().IsEmpty());
    EXPECT_FALSE(platform::SetWindowIcons(nullptr));
    frame->Destroy();
}

}  // namespace
