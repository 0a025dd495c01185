#pragma once
// Fonts of dialogs and their controls: a plain description that can be read from a control,
// changed and turned into a new font, and the owned font made from it.

#include <memory>
#include <string>

#include "platform/dialog_units.h"

namespace platform {

struct FontDescription {
    int pointSize = 8;
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    std::string face;  // empty: the desktop's sans-serif face
};

// A font created from a description; the font goes when the object does.
class DialogFont {
public:
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    [[nodiscard]] FontDescription Describe() const;

    struct Native;
    [[nodiscard]] const Native& Get() const { return *m_native; }

private:
    friend std::unique_ptr<DialogFont> CreateFontIndirect(const FontDescription& description);
    explicit DialogFont(std::unique_ptr<Native> native);
    std::unique_ptr<Native> m_native;
};

// A new font matching the description as nearly as the installed fonts allow; nullptr when
// none can be made.
[[nodiscard]] std::unique_ptr<DialogFont> CreateFontIndirect(const FontDescription& description);

// The font a template's font name and size stand for on this desktop: the template's faces
// are those of another system, so a template font is the desktop's sans serif at its size.
[[nodiscard]] FontDescription TemplateFont(int pointSize);

// The dialog base units of a font on this display (a toolkit application must exist).
[[nodiscard]] DialogBaseUnits MeasureDialogBaseUnits(const FontDescription& font);

}  // namespace platform
