/*
 * Recognises a sound by its leading bytes, not its file name, and hands the caller a segment built
 * from it. Loading by name only packs the name into an object description and goes through
 * GetObject, so both entry points share the same checks and error codes. The search directory is
 * the one thing remembered between calls, so it must be set before names relative to it are
 * loaded.
 */
#include "audio/tonalink_openal/loader_object.h"

#include "audio/tonalink_openal/midi_file.h"
#include "audio/tonalink_openal/segment_object.h"
#include "audio/tonalink_openal/wave_decoder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>
#include <vector>

namespace tonalink_openal {

using namespace tonalink;

namespace {

// Wide file names are UTF-16; the file system takes UTF-8.
std::string Utf8Of(const WCHAR* text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < limit && text[i] != 0; ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // A surrogate pair carries ten bits in each half: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. A half without its partner skips this and is written as three bytes
            // like other units.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9: the top bits go in the lead byte, the low six in the byte
            // after it.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A wave or a MIDI file, decoded into a segment; nothing for anything else.
HRESULT MakeSegment(std::span<const std::uint8_t> bytes, SegmentObject** segment) {
    *segment = nullptr;
    // Bytes recognised as a format but not decodable end as an invalid file and are not offered to
    // the next format; unsupported means neither format matched.
    if (LooksLikeWave(bytes)) {
        auto clip = TakeWave(bytes);
        if (!clip) return DMUS_E_INVALIDFILE;
        *segment = new SegmentObject(SoundData::FromWave(std::move(*clip), bytes));
        return S_OK;
    }
    if (LooksLikeMidiFile(bytes)) {
        auto summary = ReadMidiFileSummary(bytes);
        if (!summary) return DMUS_E_INVALIDFILE;
        *segment = new SegmentObject(SoundData::FromMidiFile(bytes, std::move(*summary)));
        return S_OK;
    }
    return DMUS_E_UNSUPPORTED_STREAM;
}

}  // namespace

HRESULT LoaderObject::QueryInterface(REFIID iid, void** object) {
    return Answer(iid, object, {IID_IUnknown, IID_IDirectMusicLoader8});
}

HRESULT LoaderObject::GetObject(DMUS_OBJECTDESC* d, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (d == nullptr) return E_POINTER;
    if (d->dwSize != kObjectDescSize) return E_INVALIDARG;
    if ((d->dwValidData & DMUS_OBJ_CLASS) == 0) return DMUS_E_LOADER_NOCLASSID;
    if (d->guidClass == CLSID_DirectMusicCollection) return E_NOTIMPL;  // no instrument collections
    if (d->guidClass != CLSID_DirectMusicSegment) return DMUS_E_LOADER_FORMATNOTSUPPORTED;

    // Declared out here because the span may view it: the bytes must outlive the branch that reads
    // them, until the segment is made.
    std::vector<std::uint8_t> fileBytes;
    std::span<const std::uint8_t> bytes;
    // Memory wins when the description marks both sources valid.
    if ((d->dwValidData & DMUS_OBJ_MEMORY) != 0) {
        if (d->pbMemData == nullptr || d->llMemLength <= 0) return E_INVALIDARG;
        // Where size_t has 32 bits, a longer length would be cut short by the cast below.
        if (static_cast<std::uint64_t>(d->llMemLength) > std::numeric_limits<std::size_t>::max()) return E_OUTOFMEMORY;
        bytes = std::span<const std::uint8_t>(d->pbMemData, static_cast<std::size_t>(d->llMemLength));
    } else if ((d->dwValidData & DMUS_OBJ_FILENAME) != 0) {
        std::string path = Utf8Of(d->wszFileName, DMUS_MAX_FILENAME);
        if (path.empty()) return DMUS_E_LOADER_NOFILENAME;
        // A leading slash keeps a name out of the search directory even when the caller did not
        // set the full path flag.
        if ((d->dwValidData & DMUS_OBJ_FULLPATH) == 0 && !m_searchDirectory.empty() && path.front() != '/') {
            path = m_searchDirectory + "/" + path;
        }
        std::ifstream file(path, std::ios::binary);
        if (!file) return DMUS_E_LOADER_FAILEDOPEN;
        fileBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (file.bad()) return DMUS_E_LOADER_FAILEDOPEN;
        bytes = fileBytes;
    } else {
        return DMUS_E_LOADER_NOFILENAME;
    }

    SegmentObject* segment = nullptr;
    const HRESULT made = MakeSegment(bytes, &segment);
    if (FAILED(made)) return made;
    const HRESULT answered = segment->QueryInterface(iid, out);
    // Gives up the reference held since creation. After a successful query the caller's own keeps
    // the segment alive; after a refused one nothing does.
    segment->Release();
    return answered;
}

HRESULT LoaderObject::ClearCache(REFGUID) { return S_OK; }  // nothing is cached

HRESULT LoaderObject::CollectGarbage() { return S_OK; }

HRESULT LoaderObject::ReleaseObjectByUnknown(IUnknown* object) { return object == nullptr ? E_POINTER : S_OK; }

HRESULT LoaderObject::LoadObjectFromFile(REFCLSID objectClass, REFIID iid, const WCHAR* fileName, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (fileName == nullptr) return E_POINTER;
    DMUS_OBJECTDESC description;
    description.dwSize = kObjectDescSize;
    description.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
    description.guidClass = objectClass;
    std::size_t i = 0;
    // Stops at index DMUS_MAX_FILENAME - 1 at the latest, so the unit it stops on is either the
    // terminator or proof that the name does not fit.
    for (; i + 1 < DMUS_MAX_FILENAME && fileName[i] != 0; ++i) description.wszFileName[i] = fileName[i];
    if (fileName[i] != 0) return DMUS_E_LOADER_BADPATH;  // longer than a file name may be
    if (fileName[0] == u'/') description.dwValidData |= DMUS_OBJ_FULLPATH;
    return GetObject(&description, iid, out);
}

HRESULT LoaderObject::SetSearchDirectory(REFGUID, const WCHAR* directory, BOOL) {
    if (directory == nullptr) return E_POINTER;
    // Replaces the former directory for every object class. An empty one turns the prefix off,
    // leaving relative names to the working directory.
    m_searchDirectory = Utf8Of(directory, DMUS_MAX_FILENAME);
    return S_OK;
}

}  // namespace tonalink_openal
