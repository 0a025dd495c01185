#pragma once
// CTerrain: the land, a 456 x 456 height field drawn as one textured triangle strip sampled
// every eighth height, and queried by the camera to keep the eye above the ground.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "render/frame_clip.h"
#include "scene/textured_quad.h"

class CTerrain : public CTexturedQuad {
public:
    static constexpr int kSamples = 456;  // per side
    static constexpr int kDrawStep = 8;   // samples between drawn vertices
    static constexpr std::size_t kFieldBytes = static_cast<std::size_t>(kSamples) * kSamples;

    static constexpr int kBandRows = kSamples / kDrawStep + 1;                     // 58 rows per band
    static constexpr int kStripVertices = (kSamples / kDrawStep) * kBandRows * 2;  // 57 bands: 6612

    // Sample indices of one vertex of the strip.
    struct StripSample {
        int column;
        int row;
    };

    CTerrain();
    ~CTerrain();

    void Initialize() override { Compose(); }
    void Draw() override;

    // Loads the height field and the ground texture; throws CAppException.
    void Compose();
    // The height sample at (column, row); indices of 456 fold onto the last drawn sample.
    // 0 for indices outside the field and before the field is loaded.
    int GetHeight(int column, int row) const;
    // The samples of the strip's n-th vertex (0 .. kStripVertices - 1), in drawing order.
    static StripSample StripVertex(int n);
    // The strip's vertices of its n-th triangle (0 .. kStripVertices - 3) in the order the
    // rasterizer takes them from the strip: every second triangle turns its first two round.
    static void StripTriangle(int n, int vertices[3]);

    // Heights below this level lie under the sea at every tide: a triangle wholly below it is
    // left out of the dry list. Set before Compose; none is left out by default.
    void SetWaterline(float level) { m_waterline = level; }
    // The highest height of those triangles (below the waterline).
    [[nodiscard]] int UnderwaterTop() const { return m_underwaterTop; }
    // For the next Draw alone: whether the sea is sure to cover every triangle wholly below the
    // waterline (a filled sea, an eye above it), and the window boxes (x, y, width, height) in
    // which they must still be drawn because shadows blend over them before the sea is drawn,
    // with the camera's matrices and viewport they are drawn with (GL's own when not given).
    void CoverUnderwater(bool covered, const int (*keepBoxes)[4] = nullptr, int count = 0,
                         const tool::FrameView* view = nullptr);
    // Triangles of the strip wholly below the waterline.
    [[nodiscard]] int UnderwaterTriangles() const { return static_cast<int>(m_underwater.size()); }
    // Triangles the last Draw sent (kStripVertices - 2 for the whole strip).
    [[nodiscard]] int SentTriangles() const { return m_sentTriangles; }

    std::unique_ptr<std::uint8_t[]> m_heightField;
    // The strip, recorded once by Compose; 0 until then.
    unsigned int m_stripList = 0;
    // The strip's triangles not wholly below the waterline, each as its own triangle in the
    // strip's order and vertex order; 0 until Compose, and when no triangle lies below.
    unsigned int m_dryList = 0;

private:
    void IssueStrip() const;
    void IssueDryTriangles() const;
    // Puts in m_kept the triangles below the waterline that reach a keep box under the current
    // matrices; false when none does.
    bool UnderwaterReaching();
    // Sends the dry triangles and those of m_kept, in the strip's order, from m_vertices.
    void DrawKept();

    float m_waterline = -1.0f;
    std::vector<int> m_underwater;  // the strip's triangles wholly below the waterline
    int m_underwaterTop = 0;
    std::vector<float> m_vertices;  // the strip's vertices: s, t, x, y, z each
    std::vector<bool> m_dry;        // per triangle of the strip: not below the waterline
    std::vector<int> m_kept;        // this frame's triangles below the waterline still drawn
    std::vector<unsigned short> m_indices;
    // Consecutive triangles of the strip below the waterline, and the box that holds them.
    struct UnderwaterRun {
        int first, last;
        float low[3], high[3];
    };
    std::vector<UnderwaterRun> m_runs;
    bool m_covered = false;
    int m_sentTriangles = 0;
    std::vector<std::array<int, 4>> m_keepBoxes;
    std::optional<tool::FrameView> m_keepView;
};
