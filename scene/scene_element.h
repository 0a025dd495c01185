#pragma once
// The scene's elements as the Render menu lists them and the scene shows and hides them: one
// entry for each element or group of alike elements (the three palms, the three crates, the
// ten gulls), in the menu's order.

enum class SceneElement { Sky, Terrain, Ocean, Palms, Raft, Crates, Seagulls };

inline constexpr int kSceneElementCount = 7;
