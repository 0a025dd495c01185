/*
 * Fills the caller's segments, collections and wave samples from files or from resources of the
 * running executable. Segments and collections come from the platform loader in m_pLoader, so
 * Initialize has to succeed before they can be loaded; wave samples go through ParseRiffWave and
 * need no loader. Both collection loads build an object description and meet in LoadCollection,
 * which unloads the old content before it asks for the new. Failures leave as CDMusicException
 * with the method's text and a fixed line, except that UnloadCollection returns DM_FAILED when it
 * has nothing to work on.
 */
#include "audio/tonalink/loader.h"

#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "audio/tonalink/exception.h"
#include "audio/tonalink/guarded_call.h"
#include "audio/tonalink/riff_wave.h"
#include "audio/tonalink/segment.h"
#include "audio/tonalink/wide_text.h"

namespace tonalink {
namespace {

// Each group below pairs a method's text with the line numbers its exceptions report. The numbers
// are fixed labels that end up in the formatted message and do not follow positions in this file,
// so moving code must not change them.
constexpr const char* kInitialize = "CDLSLoader::Initialize()";
constexpr int kLineCreate = 146;

constexpr const char* kFromResource = "CDLSLoader::LoadSegmentFromResource()";
constexpr int kLineResourceNotFound = 296;
constexpr int kLineResourceNotLoaded = 300;
constexpr int kLineGetObject = 318;
constexpr int kLineMidiParam = 323;
constexpr int kLineNoLoader = 325;

constexpr const char* kLoadDls = "CDLSLoader::LoadDLS()";
constexpr int kLineDlsGetObject = 189;
constexpr int kLineDlsNoLoader = 190;

constexpr const char* kDlsFromResource = "CDLSLoader::LoadDLSFromResource()";
constexpr int kLineDlsResourceNotFound = 211;
constexpr int kLineDlsResourceNotLoaded = 215;
constexpr int kLineDlsResourceGetObject = 233;
constexpr int kLineDlsResourceNoLoader = 234;

constexpr const char* kLoadSegment = "CDLSLoader::LoadSegment()";
constexpr int kLineLoadFromFile = 268;
constexpr int kLineFileMidiParam = 273;
constexpr int kLineFileNoLoader = 275;

constexpr const char* kSetSearchDirectory = "CDLSLoader::SetSearchDirectory()";
constexpr int kLineSearchDirectory = 410;
constexpr int kLineSearchNoLoader = 412;

constexpr const char* kUnloadCollection = "CDLSLoader::UnloadCollection()";
constexpr int kLineReleaseByUnknown = 427;

constexpr const char* kLoadWaveFile = "CDLSLoader::LoadWaveFile()";
constexpr int kLineWaveOutOfMemory = 350;
constexpr int kLineWaveNotRead = 355;
constexpr int kLineWaveMalformed = 375;

constexpr DWORD kEveryTrackGroup = 0xFFFFFFFFu;

// An object description of a memory image, as the loader reads it in place.
DMUS_OBJECTDESC MemoryDescription(REFCLSID objectClass, HGLOBAL bytes, DWORD size) {
    // Zeroed first, so each field not set below is 0 rather than stack garbage.
    DMUS_OBJECTDESC description{};
    description.dwSize = kObjectDescSize;
    // The flags tell the loader which fields to read; a field filled without its flag would be
    // ignored.
    description.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    description.guidClass = objectClass;
    description.llMemLength = size;
    // Only the pointer is stored, so the image has to outlive the loader's use of it. Resource
    // bytes do, as they stay mapped while their module is loaded.
    description.pbMemData = static_cast<const BYTE*>(bytes);
    return description;
}

// The memory image of the resource (name and type as FindResourceA takes them) as an object
// description; a resource that cannot be found or loaded is thrown as method's E_FAIL.
DMUS_OBJECTDESC ResourceDescription(REFCLSID objectClass, LPCSTR name, LPCSTR type, const char* method,
                                    int lineNotFound, int lineNotLoaded) {
    // A null module means the executable that started the process; a resource that sits only in a
    // DLL is not found.
    HRSRC resource = FindResourceA(nullptr, name, type);
    if (resource == nullptr) throw CDMusicException(method, E_FAIL, lineNotFound);
    HGLOBAL bytes = LoadResource(nullptr, resource);
    if (bytes == nullptr) throw CDMusicException(method, E_FAIL, lineNotLoaded);
    const DWORD size = SizeofResource(nullptr, resource);
    return MemoryDescription(objectClass, bytes, size);
}

// Loads the collection the description names into collection, releasing what it held first;
// a file and a memory image take the same path from here.
HRESULT LoadCollection(CDLSLoader& loader, DMUS_OBJECTDESC& description, CCollection& collection, const char* method,
                       int lineNoLoader, int lineGetObject) {
    (void)loader.UnloadCollection(collection);
    // Without a loader the unload above returned DM_FAILED and changed nothing, so the collection
    // still holds its old content when this throws. If the loader refuses the unload, that call
    // throws under its own method name and this line is not reached.
    ThrowIfAny(method, lineNoLoader, loader.m_pLoader == nullptr);
    const HRESULT hr = loader.m_pLoader->GetObject(&description, IID_IDirectMusicCollection,
                                                   detail::OutSlot(collection.m_pCollection));
    ThrowIfFailed(method, lineGetObject, hr);
    return hr;
}

}  // namespace

// The results of the cache calls are dropped because a destructor must not throw.
CDLSLoader::~CDLSLoader() {
    if (m_pLoader == nullptr) return;
    (void)m_pLoader->ClearCache(GUID_DirectMusicAllTypes);
    (void)m_pLoader->CollectGarbage();
    detail::ReleaseSlot(m_pLoader);
}

HRESULT CDLSLoader::Initialize() {
    const HRESULT hr = CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusicLoader8,
                                        detail::OutSlot(m_pLoader));
    ThrowIfFailed(kInitialize, kLineCreate, hr);
    // Other success codes are flattened to S_OK here; failures have already thrown.
    return S_OK;
}

HRESULT CDLSLoader::LoadSegmentFromResource(LPCSTR name, LPCSTR type, CSegment& segment, BOOL isMidiFile) {
    // Released before the lookup, so even a missing resource costs the caller the old segment.
    segment.ReleaseSegment();

    DMUS_OBJECTDESC description = ResourceDescription(CLSID_DirectMusicSegment, name, type, kFromResource,
                                                      kLineResourceNotFound, kLineResourceNotLoaded);

    // Checked only after the lookup, so a missing resource is reported as such.
    if (m_pLoader == nullptr) throw CDMusicException(kFromResource, DM_FAILED, kLineNoLoader);

    // The loader's own codes are not passed on: a resource that will not load is E_FAIL.
    // A success without a segment is no better than a failure.
    if (FAILED(m_pLoader->GetObject(&description, IID_IDirectMusicSegment8, detail::OutSlot(segment.m_pSegment))) ||
        segment.m_pSegment == nullptr) {
        throw CDMusicException(kFromResource, E_FAIL, kLineGetObject);
    }
    // The parameter carries no data; setting it is the whole message. If it fails, the loaded
    // segment stays in the caller's object although the call throws.
    if (isMidiFile && FAILED(segment.m_pSegment->SetParam(GUID_StandardMIDIFile, kEveryTrackGroup, 0, 0, nullptr))) {
        throw CDMusicException(kFromResource, E_FAIL, kLineMidiParam);
    }
    return S_OK;
}

HRESULT CDLSLoader::LoadDLS(LPCSTR fileName, CCollection& collection) {
    DMUS_OBJECTDESC description{};
    description.dwSize = kObjectDescSize;
    description.guidClass = CLSID_DirectMusicCollection;
    if (fileName != nullptr) {
        // The full-path flag makes the loader take the name as it stands, without the directory
        // given to SetSearchDirectory.
        description.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME | DMUS_OBJ_FULLPATH;
        detail::Widen(fileName, description.wszFileName);
    } else {
        description.dwValidData = DMUS_OBJ_OBJECT | DMUS_OBJ_CLASS;
        // The default collection has no file name, so it is asked for by its identifier, with the
        // object flag in place of the file name flags.
        description.guidObject = GUID_DefaultGMCollection;
    }
    // The no-loader line comes before the GetObject line, here 190 and then 189. Both are plain
    // ints, so a swap would compile and only mislabel the errors.
    return LoadCollection(*this, description, collection, kLoadDls, kLineDlsNoLoader, kLineDlsGetObject);
}

HRESULT CDLSLoader::LoadDLSFromResource(LPCSTR name, LPCSTR type, CCollection& collection) {
    // The lookup runs before LoadCollection unloads anything, so a missing resource leaves the old
    // collection in place, unlike LoadSegmentFromResource.
    DMUS_OBJECTDESC description = ResourceDescription(CLSID_DirectMusicCollection, name, type, kDlsFromResource,
                                                      kLineDlsResourceNotFound, kLineDlsResourceNotLoaded);
    return LoadCollection(*this, description, collection, kDlsFromResource, kLineDlsResourceNoLoader,
                          kLineDlsResourceGetObject);
}

HRESULT CDLSLoader::LoadSegment(LPCSTR fileName, CSegment& segment, BOOL isMidiFile) {
    segment.ReleaseSegment();
    ThrowIfAny(kLoadSegment, kLineFileNoLoader, m_pLoader == nullptr, fileName == nullptr);

    WCHAR path[DMUS_MAX_FILENAME];
    detail::Widen(fileName, path);
    HRESULT hr = m_pLoader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, path,
                                               detail::OutSlot(segment.m_pSegment));
    ThrowIfFailed(kLoadSegment, kLineLoadFromFile, hr);
    ThrowIfAny(kLoadSegment, kLineLoadFromFile, segment.m_pSegment == nullptr);
    if (isMidiFile) {
        hr = segment.m_pSegment->SetParam(GUID_StandardMIDIFile, kEveryTrackGroup, 0, 0, nullptr);
        ThrowIfFailed(kLoadSegment, kLineFileMidiParam, hr);
    }
    // For a MIDI file this is the result of SetParam, otherwise that of the load; a success code
    // other than S_OK reaches the caller unchanged.
    return hr;
}

HRESULT CDLSLoader::SetSearchDirectory(LPCSTR directory, BOOL clear) {
    ThrowIfAny(kSetSearchDirectory, kLineSearchNoLoader, m_pLoader == nullptr, directory == nullptr);
    WCHAR wide[DMUS_MAX_FILENAME];
    detail::Widen(directory, wide);
    // The all-types identifier applies the directory to segments and collections alike.
    const HRESULT hr = m_pLoader->SetSearchDirectory(GUID_DirectMusicAllTypes, wide, clear);
    ThrowIfFailed(kSetSearchDirectory, kLineSearchDirectory, hr);
    return hr;
}

HRESULT CDLSLoader::UnloadCollection(CCollection& collection) {
    // Returned rather than thrown, so LoadCollection can call this on a collection that is still
    // empty, as on a first load.
    if (m_pLoader == nullptr || collection.m_pCollection == nullptr) return DM_FAILED;
    // Our reference stays held when the loader refuses, so nothing is lost.
    ThrowIfFailed(kUnloadCollection, kLineReleaseByUnknown,
                  m_pLoader->ReleaseObjectByUnknown(collection.m_pCollection));
    // Comes after the loader has let go of the object, because that call needs a pointer our
    // reference keeps valid.
    detail::ReleaseSlot(collection.m_pCollection);
    return S_OK;
}

HRESULT CDLSLoader::LoadWaveFile(LPCSTR name, CWaveSample& sample, BOOL fromResource) {
    if (name == nullptr) throw CDMusicException(kLoadWaveFile, E_FAIL, kLineWaveNotRead);

    // Declared outside the branch because image only points into it and is still read by the
    // parser below.
    std::vector<std::uint8_t> fileBytes;
    std::span<const std::uint8_t> image;
    if (fromResource) {
        HRSRC resource = FindResourceA(nullptr, name, "WAVE");
        HGLOBAL bytes = resource != nullptr ? LoadResource(nullptr, resource) : nullptr;
        if (bytes == nullptr) throw CDMusicException(kLoadWaveFile, E_FAIL, kLineWaveNotRead);
        image = {static_cast<const std::uint8_t*>(bytes), SizeofResource(nullptr, resource)};
    } else {
        std::ifstream file(name, std::ios::binary);
        if (!file) throw CDMusicException(kLoadWaveFile, E_FAIL, kLineWaveNotRead);
        try {
            // Stream buffer iterators copy each byte, whitespace included. Where char is signed, a
            // byte 0xFF arrives as -1 and is stored as 255.
            fileBytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } catch (const std::bad_alloc&) {
            throw CDMusicException(kLoadWaveFile, E_OUTOFMEMORY, kLineWaveOutOfMemory);
        }
        if (file.bad()) throw CDMusicException(kLoadWaveFile, E_FAIL, kLineWaveNotRead);
        image = fileBytes;
    }

    switch (detail::ParseRiffWave(image, sample)) {
        case detail::WaveParse::Ok: return S_OK;
        case detail::WaveParse::OutOfMemory: throw CDMusicException(kLoadWaveFile, E_OUTOFMEMORY, kLineWaveOutOfMemory);
        case detail::WaveParse::Malformed: break;
    }
    // Placed after the switch so that a malformed image, or a result with no case, ends in an
    // exception instead of running off the end of the function.
    throw CDMusicException(kLoadWaveFile, E_FAIL, kLineWaveMalformed);
}

}  // namespace tonalink
