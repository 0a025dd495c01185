/*
 * Translates between the toolkit-neutral FontDescription and wxFont, and measures text to derive
 * dialog base units. Creating a font goes through ToWxFont and describing one through FromWxFont,
 * so the face name crosses as UTF-8 both ways.
 */
#include "platform/dialog_font.h"

#include <wx/dcscreen.h>
#include <wx/string.h>

#include "platform/dialog_font_native.h"

namespace platform {

wxFont ToWxFont(const FontDescription& description) {
    wxFontInfo info(description.pointSize);
    info.Family(wxFONTFAMILY_SWISS).Italic(description.italic).Underlined(description.underline);
    info.Weight(description.weight);
    // Without a face name, the toolkit picks one from the Swiss family set above.
    if (!description.face.empty()) info.FaceName(wxString::FromUTF8(description.face));
    return wxFont(info);
}

FontDescription FromWxFont(const wxFont& font) {
    FontDescription description;
    // An invalid font yields the default description instead of being queried.
    if (!font.IsOk()) return description;
    description.pointSize = font.GetPointSize();
    description.weight = font.GetNumericWeight();
    // A slanted style counts as italic too.
    description.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    description.underline = font.GetUnderlined();
    description.face = font.GetFaceName().ToStdString(wxConvUTF8);
    return description;
}

DialogFont::DialogFont(std::unique_ptr<Native> native) : m_native(std::move(native)) {}
// Defined here because destroying the owned Native needs its complete type.
DialogFont::~DialogFont() = default;

FontDescription DialogFont::Describe() const { return FromWxFont(m_native->font); }

std::unique_ptr<DialogFont> CreateFontIndirect(const FontDescription& description) {
    if (description.pointSize <= 0) return nullptr;
    auto native = std::make_unique<DialogFont::Native>();
    native->font = ToWxFont(description);
    if (!native->font.IsOk()) return nullptr;
    return std::unique_ptr<DialogFont>(new DialogFont(std::move(native)));
}

FontDescription TemplateFont(int pointSize) {
    FontDescription description;
    description.pointSize = pointSize;
    return description;
}

DialogBaseUnits MeasureDialogBaseUnits(const FontDescription& font) {
    wxScreenDC dc;
    dc.SetFont(ToWxFont(font));
    // The length is passed explicitly, so the sample need not end in a zero.
    const wxSize sample = dc.GetTextExtent(wxString::FromUTF8(kAverageWidthSample.data(), kAverageWidthSample.size()));
    return DialogBaseUnits{AverageCharWidth(sample.GetWidth()), dc.GetCharHeight()};
}

}  // namespace platform
