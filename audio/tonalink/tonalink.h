#pragma once
// tonalink: the program's own music and sound library. Every failure is a thrown
// CDMusicException; no operation reports a failure through its return value.

#include "audio/tonalink/apath_performance.h"
#include "audio/tonalink/audio_path.h"
#include "audio/tonalink/buffer_3d.h"
#include "audio/tonalink/collection.h"
#include "audio/tonalink/direct_music.h"
#include "audio/tonalink/error_text.h"
#include "audio/tonalink/exception.h"
#include "audio/tonalink/instrument.h"
#include "audio/tonalink/listener_3d.h"
#include "audio/tonalink/loader.h"
#include "audio/tonalink/performance.h"
#include "audio/tonalink/platform.h"
#include "audio/tonalink/segment.h"
#include "audio/tonalink/segment_3d.h"
#include "audio/tonalink/units.h"
#include "audio/tonalink/wave_sample.h"
