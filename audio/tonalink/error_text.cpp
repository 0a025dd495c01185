/*
 * Turns an HRESULT into readable text: the symbolic name of the code and one sentence on what it
 * means. Both public functions pass the code to the same lookup, which scans one constant table
 * from the top and hands back the matching row or null; each function then picks its field from
 * that row or falls back to a fixed text. A code without a row is therefore an ordinary case and
 * not an error. The table is the sole shared state and is never written, so calls need no set-up,
 * no order and no locking.
 */
#include "audio/tonalink/error_text.h"

#include <algorithm>
#include <iterator>

namespace tonalink {
namespace {

// One row of the table, filled by position in the order code, name, description. The two text
// fields have the same type, so swapping them in a row would still compile and would make the two
// public functions return each other's text. The fields point at string literals, which live as
// long as the program, so a row owns nothing and its pointers can be handed out freely.
struct ErrorEntry {
    // The search key, compared as a whole signed 32-bit value. Failures have the top bit set and
    // so are negative: E_FAIL, 0x80004005, is held as -2147467259. Success codes may have rows
    // too, as S_OK and S_FALSE do.
    HRESULT code;
    // Spelled by hand to match the constant in the code field; nothing ties the two together, so
    // renaming a constant means changing this text as well. A value that goes by several names
    // shows just the one given in its row.
    const char* name;
    // A sentence without a closing full stop, so text that joins it to further words has to bring
    // its own punctuation. It is never null in the table, since each row supplies it.
    const char* description;
};

// Where a code has two names (DSERR_GENERIC is E_FAIL), the first row wins.
constexpr ErrorEntry kErrors[] = {
    {S_OK, "S_OK", "The function completed successfully"},
    {S_FALSE, "S_FALSE", "The function completed successfully but did nothing"},
    {E_FAIL, "E_FAIL", "An undetermined error occurred"},
    {E_NOTIMPL, "E_NOTIMPL", "The function called is not supported at this time"},
    {E_NOINTERFACE, "E_NOINTERFACE", "The requested COM interface is not available"},
    {E_POINTER, "E_POINTER", "An invalid pointer, usually NULL, was passed as a parameter"},
    {E_ABORT, "E_ABORT", "The operation was aborted"},
    {E_UNEXPECTED, "E_UNEXPECTED", "A catastrophic failure occurred"},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "Access is denied"},
    {E_HANDLE, "E_HANDLE", "The handle is invalid"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory to complete the operation"},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed to the returning function"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "This object does not support aggregation"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE", "The class factory cannot supply the requested class"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG",
     "The requested class is not registered: no audio system is installed for it"},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED", "CoInitialize has not been called"},

    {DMUS_E_DRIVER_FAILED, "DMUS_E_DRIVER_FAILED", "An unexpected error was returned from a device driver"},
    {DMUS_E_PORTS_OPEN, "DMUS_E_PORTS_OPEN", "The requested operation cannot be performed while there are open ports"},
    {DMUS_E_DEVICE_IN_USE, "DMUS_E_DEVICE_IN_USE", "The requested device is already in use"},
    {DMUS_E_INSUFFICIENTBUFFER, "DMUS_E_INSUFFICIENTBUFFER",
     "The buffer is not large enough for the requested operation"},
    {DMUS_E_BUFFERNOTSET, "DMUS_E_BUFFERNOTSET", "No buffer was prepared for the download data"},
    {DMUS_E_BUFFERNOTAVAILABLE, "DMUS_E_BUFFERNOTAVAILABLE", "Download failed because of insufficient memory"},
    {DMUS_E_NOTADLSCOL, "DMUS_E_NOTADLSCOL", "The object being loaded is not a valid instrument collection"},
    {DMUS_E_INVALIDOFFSET, "DMUS_E_INVALIDOFFSET", "The offset table of the download data is invalid"},
    {DMUS_E_ALREADY_LOADED, "DMUS_E_ALREADY_LOADED", "A second attempt to load an instrument collection was made"},
    {DMUS_E_INVALIDPOS, "DMUS_E_INVALIDPOS", "The seek position is not valid"},
    {DMUS_E_INVALIDPATCH, "DMUS_E_INVALIDPATCH", "No instrument in the collection matches the patch number"},
    {DMUS_E_CANNOTSEEK, "DMUS_E_CANNOTSEEK", "The stream does not support seeking"},
    {DMUS_E_CANNOTWRITE, "DMUS_E_CANNOTWRITE", "The stream does not support writing"},
    {DMUS_E_CHUNKNOTFOUND, "DMUS_E_CHUNKNOTFOUND", "The file does not contain a required chunk"},
    {DMUS_E_INVALID_DOWNLOADID, "DMUS_E_INVALID_DOWNLOADID", "An invalid download identifier was used"},
    {DMUS_E_NOT_DOWNLOADED_TO_PORT, "DMUS_E_NOT_DOWNLOADED_TO_PORT",
     "The object being unloaded is not downloaded to the port"},
    {DMUS_E_ALREADY_DOWNLOADED, "DMUS_E_ALREADY_DOWNLOADED", "The buffer was already downloaded to the synthesizer"},
    {DMUS_E_UNKNOWN_PROPERTY, "DMUS_E_UNKNOWN_PROPERTY", "The specified property item was not recognized"},
    {DMUS_E_SET_UNSUPPORTED, "DMUS_E_SET_UNSUPPORTED", "The specified property item may not be set"},
    {DMUS_E_GET_UNSUPPORTED, "DMUS_E_GET_UNSUPPORTED", "The specified property item may not be retrieved"},
    {DMUS_E_NOTMONO, "DMUS_E_NOTMONO", "The wave chunk has more than one interleaved channel"},
    {DMUS_E_BADARTICULATION, "DMUS_E_BADARTICULATION", "Invalid articulation chunk in the instrument collection"},
    {DMUS_E_BADINSTRUMENT, "DMUS_E_BADINSTRUMENT", "Invalid instrument chunk in the instrument collection"},
    {DMUS_E_BADWAVELINK, "DMUS_E_BADWAVELINK", "The wave link chunk points to an invalid wave"},
    {DMUS_E_NOARTICULATION, "DMUS_E_NOARTICULATION", "The articulation for the region is missing"},
    {DMUS_E_NOTPCM, "DMUS_E_NOTPCM", "Downloaded wave data is not in PCM format"},
    {DMUS_E_BADWAVE, "DMUS_E_BADWAVE", "The wave chunk is invalid"},
    {DMUS_E_BADOFFSETTABLE, "DMUS_E_BADOFFSETTABLE", "The offset table of the download buffer has errors"},
    {DMUS_E_UNKNOWNDOWNLOAD, "DMUS_E_UNKNOWNDOWNLOAD", "An unknown download type was attempted"},
    {DMUS_E_NOSYNTHSINK, "DMUS_E_NOSYNTHSINK", "The operation could not be completed because no sink was connected"},
    {DMUS_E_ALREADYOPEN, "DMUS_E_ALREADYOPEN", "The object is already open"},
    {DMUS_E_ALREADYCLOSED, "DMUS_E_ALREADYCLOSED", "The object is already closed"},
    {DMUS_E_SYNTHNOTCONFIGURED, "DMUS_E_SYNTHNOTCONFIGURED", "The synthesizer is not properly configured or opened"},
    {DMUS_E_SYNTHACTIVE, "DMUS_E_SYNTHACTIVE", "The action cannot be carried out while the synthesizer is active"},
    {DMUS_E_CANNOTREAD, "DMUS_E_CANNOTREAD", "An error occurred while reading the stream"},
    {DMUS_E_DMUSIC_RELEASED, "DMUS_E_DMUSIC_RELEASED", "The music engine object this object depends on was released"},
    {DMUS_E_BUFFER_EMPTY, "DMUS_E_BUFFER_EMPTY", "There is no data in the buffer"},
    {DMUS_E_BUFFER_FULL, "DMUS_E_BUFFER_FULL", "There is insufficient space to insert the given event in the buffer"},
    {DMUS_E_PORT_NOT_CAPTURE, "DMUS_E_PORT_NOT_CAPTURE", "The operation is valid only on a capture port"},
    {DMUS_E_PORT_NOT_RENDER, "DMUS_E_PORT_NOT_RENDER", "The operation is valid only on an output port"},
    {DMUS_E_DSOUND_NOT_SET, "DMUS_E_DSOUND_NOT_SET", "No sound output object has been set"},
    {DMUS_E_ALREADY_ACTIVATED, "DMUS_E_ALREADY_ACTIVATED",
     "The operation cannot be performed while the port is active"},
    {DMUS_E_INVALIDBUFFER, "DMUS_E_INVALIDBUFFER", "An invalid sound buffer was handed to the port"},
    {DMUS_E_WAVEFORMATNOTSUPPORTED, "DMUS_E_WAVEFORMATNOTSUPPORTED",
     "The buffer format is not supported by the synthesizer"},
    {DMUS_E_SYNTHINACTIVE, "DMUS_E_SYNTHINACTIVE",
     "The operation cannot be performed while the synthesizer is inactive"},
    {DMUS_E_DSOUND_ALREADY_SET, "DMUS_E_DSOUND_ALREADY_SET", "A sound output object has already been set"},
    {DMUS_E_INVALID_EVENT, "DMUS_E_INVALID_EVENT", "The given event is invalid"},
    {DMUS_E_UNSUPPORTED_STREAM, "DMUS_E_UNSUPPORTED_STREAM",
     "The stream does not contain data supported by the loading object"},
    {DMUS_E_ALREADY_INITED, "DMUS_E_ALREADY_INITED", "The object has already been initialized"},
    {DMUS_E_INVALID_BAND, "DMUS_E_INVALID_BAND", "The file does not contain a valid band"},
    {DMUS_E_NO_MASTER_CLOCK, "DMUS_E_NO_MASTER_CLOCK", "There is no master clock in the performance"},
    {DMUS_E_LOADER_NOCLASSID, "DMUS_E_LOADER_NOCLASSID", "The class identifier in the object description is missing"},
    {DMUS_E_LOADER_BADPATH, "DMUS_E_LOADER_BADPATH", "The requested file path is invalid"},
    {DMUS_E_LOADER_FAILEDOPEN, "DMUS_E_LOADER_FAILEDOPEN",
     "The file open failed: the file does not exist or is locked"},
    {DMUS_E_LOADER_FORMATNOTSUPPORTED, "DMUS_E_LOADER_FORMATNOTSUPPORTED", "The search data type is not supported"},
    {DMUS_E_LOADER_FAILEDCREATE, "DMUS_E_LOADER_FAILEDCREATE", "The object could not be found or created"},
    {DMUS_E_LOADER_OBJECTNOTFOUND, "DMUS_E_LOADER_OBJECTNOTFOUND", "The object was not found"},
    {DMUS_E_LOADER_NOFILENAME, "DMUS_E_LOADER_NOFILENAME", "The file name is missing from the object description"},
    {DMUS_E_INVALIDFILE, "DMUS_E_INVALIDFILE", "The file is not a valid file of the expected type"},
    {DMUS_E_ALREADY_EXISTS, "DMUS_E_ALREADY_EXISTS", "The object already exists"},
    {DMUS_E_OUT_OF_RANGE, "DMUS_E_OUT_OF_RANGE", "The requested time is outside the range of the segment"},
    {DMUS_E_SEGMENT_INIT_FAILED, "DMUS_E_SEGMENT_INIT_FAILED", "The segment failed to initialize"},
    {DMUS_E_ALREADY_SENT, "DMUS_E_ALREADY_SENT", "The message has already been sent"},
    {DMUS_E_CANNOT_FREE, "DMUS_E_CANNOT_FREE", "The message could not be freed"},
    {DMUS_E_CANNOT_OPEN_PORT, "DMUS_E_CANNOT_OPEN_PORT", "The default system port could not be opened"},
    {DMUS_E_CANNOT_CONVERT, "DMUS_E_CANNOT_CONVERT", "A call to convert between time formats failed"},
    {DMUS_E_DESCEND_CHUNK_FAIL, "DMUS_E_DESCEND_CHUNK_FAIL",
     "The end of the file was reached before the chunk was found"},
    {DMUS_E_NOT_LOADED, "DMUS_E_NOT_LOADED", "The object has not been loaded"},
    {DMUS_E_AUDIOPATHS_NOT_VALID, "DMUS_E_AUDIOPATHS_NOT_VALID",
     "The performance was not initialized with audio paths"},
    {DMUS_E_AUDIOPATHS_IN_USE, "DMUS_E_AUDIOPATHS_IN_USE",
     "The performance cannot mix audio paths with other port usage"},
    {DMUS_E_NO_AUDIOPATH_CONFIG, "DMUS_E_NO_AUDIOPATH_CONFIG", "The segment has no audio path configuration"},
    {DMUS_E_AUDIOPATH_INACTIVE, "DMUS_E_AUDIOPATH_INACTIVE", "The audio path is inactive"},
    {DMUS_E_AUDIOPATH_NOBUFFER, "DMUS_E_AUDIOPATH_NOBUFFER",
     "The audio path could not be created because a buffer could not be made"},
    {DMUS_E_AUDIOPATH_NOPORT, "DMUS_E_AUDIOPATH_NOPORT", "The audio path could not be used because it has no port"},
    {DMUS_E_NO_AUDIOPATH, "DMUS_E_NO_AUDIOPATH", "There is no audio path to play on"},
    {DMUS_E_INVALIDCHUNK, "DMUS_E_INVALIDCHUNK", "The file contains an invalid chunk"},
    {DMUS_E_AUDIOPATH_NOGLOBALFXBUFFER, "DMUS_E_AUDIOPATH_NOGLOBALFXBUFFER",
     "A global effects buffer the audio path needs does not exist"},
    {DMUS_E_INVALID_CONTAINER_OBJECT, "DMUS_E_INVALID_CONTAINER_OBJECT", "The object is not in the container"},

    {DSERR_ALLOCATED, "DSERR_ALLOCATED", "The call failed because resources were already in use by another caller"},
    {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL", "The control requested by the caller is not available"},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL", "This call is not valid for the current state of this object"},
    {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "The caller does not have the priority level required"},
    {DSERR_BADFORMAT, "DSERR_BADFORMAT", "The specified wave format is not supported"},
    {DSERR_NODRIVER, "DSERR_NODRIVER", "No sound driver is available for use"},
    {DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED", "This object is already initialized"},
    {DSERR_BUFFERLOST, "DSERR_BUFFERLOST", "The buffer memory has been lost and must be restored"},
    {DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO", "Another application has a higher priority level"},
    {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED", "The sound output object has not been initialized"},
    {DSERR_BUFFERTOOSMALL, "DSERR_BUFFERTOOSMALL", "The buffer size is not great enough to enable effects processing"},
    {DSERR_DS8_REQUIRED, "DSERR_DS8_REQUIRED", "A newer version of the sound output interface is required"},
    {DSERR_SENDLOOP, "DSERR_SENDLOOP", "A circular loop of send effects was detected"},
    {DSERR_BADSENDBUFFERGUID, "DSERR_BADSENDBUFFERGUID", "The identifier of a send-effect destination is invalid"},
    {DSERR_FXUNAVAILABLE, "DSERR_FXUNAVAILABLE", "The effects requested could not be found on the system"},
    {DSERR_OBJECTNOTFOUND, "DSERR_OBJECTNOTFOUND", "The requested object was not found"},
};

// Returns the first row whose code equals hr, or null when there is none, so callers must test the
// result before reading a field. The pointer leads into the constant table itself and not to a
// copy; it stays valid for the whole run and must not be freed. An alias lands on the row of its
// value: DSERR_INVALIDPARAM equals E_INVALIDARG, so it finds the row named E_INVALIDARG.
const ErrorEntry* Find(HRESULT hr) {
    // The scan has to be linear because the rows are grouped by topic and not sorted by value:
    // E_FAIL (0x80004005) stands before E_NOTIMPL (0x80004001), so a binary search could miss
    // codes that are present. Taking both ends from the array itself means a new row is picked up
    // without a count to update. The cost is at most one comparison per row.
    const auto it = std::find_if(std::begin(kErrors), std::end(kErrors),
                                 [hr](const ErrorEntry& entry) { return entry.code == hr; });
    // The end position is one past the last row and must not be dereferenced, so the test comes
    // first. &*it turns the iterator into a plain pointer to the row, whatever type std::begin
    // yields.
    return it != std::end(kErrors) ? &*it : nullptr;
}

}  // namespace

// Gives the symbolic name for hr and never returns null, so the result can go straight into a
// message. The text is static: callers neither free it nor need to copy it to keep it. For
// example, 0x88780101 gives "DMUS_E_DRIVER_FAILED".
const char* ErrorName(HRESULT hr) {
    // The match is on the exact value, with no fallback by sign or facility. A success code of 2
    // finds no row, although S_FALSE, which is 1, does.
    const ErrorEntry* entry = Find(hr);
    // DM_FAILED (0xFFFFFFFF), the library's own precondition failure, has no row in the table and
    // so comes out as "Unknown".
    return entry != nullptr ? entry->name : "Unknown";
}

// Gives the explanatory sentence for hr, under the same promises as ErrorName: never null, static
// text, nothing to free.
const char* ErrorDescription(HRESULT hr) {
    // This repeats the scan instead of sharing a result with ErrorName. As both use the same
    // first-match lookup on a constant table, the name and the description for one code always
    // come from the same row.
    const ErrorEntry* entry = Find(hr);
    // The fallback differs from that of ErrorName, so a code without a row reads "Unknown" there
    // and "n/a" here. Code that wants to detect an unlisted value has to compare the text, because
    // no separate flag reports it.
    return entry != nullptr ? entry->description : "n/a";
}

}  // namespace tonalink
