#pragma once
// What the rest of the program needs of each element of the scene, or group of alike elements
// (the three palms, the three crates, the ten gulls): one declaration each. The scene keeps
// them in its drawing order (CScene::Elements) and goes by them to build its list, draw, show
// and hide, and start and stop the loops; the menu bar and its commands are made from them.

#include <optional>

#include "platform/types.h"

class CScene;
class CSceneObject;
struct CVector;
enum class SoundSlot : int;

// The elements the Render menu shows and hides, by name, in the menu's order. Each has its
// declaration in the scene's list (the build checks that no two share one and that the menu's
// names are the first ones).
enum class SceneElement { Sky, Terrain, Ocean, Palms, Raft, Crates, Seagulls };

// Where an element stands to the sky in the frame. The sky is mostly covered by what comes
// after it, so it waits: what is opaque or cut out by the alpha test, never blended, and well
// inside the box may be drawn before it; everything else, and every shadow, comes after it.
enum class SkyOrder {
    TheSky,     // the sky itself: drawn when the first element that must follow it comes
    BeforeSky,  // its Draw may come before the waiting sky (its shadow, if any, may not)
    AfterSky,   // drawn, or animated, only once the sky is
};

struct ElementDecl {
    // Its Render item: the element it shows and hides, the item's text and command id. None
    // for an element the menu does not list (the light).
    std::optional<SceneElement> element = std::nullopt;
    const char* menuText = nullptr;
    UINT command = 0;
    // The loop the scene plays while the element is shown with sound on, and stops otherwise.
    // The sounds it plays itself (the gulls' cries, the wave) are its own business.
    std::optional<SoundSlot> loop = std::nullopt;
    SkyOrder sky = SkyOrder::AfterSky;
    // Whether it starts shown (and its Render item marked).
    bool shownAtStart = true;

    // Which of the scene's members it is: count of them, the index-th one.
    int count = 1;
    CSceneObject* (*member)(CScene& scene, int index) = nullptr;
    // Points (at most kMostCasterPoints) whose hull holds what of the member throws a planar
    // shadow, and how many; null for an element without one.
    int (*casterPoints)(const CSceneObject& member, CVector points[]) = nullptr;
};

inline constexpr int kMostCasterPoints = 16;  // the raft's
