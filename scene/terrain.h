#pragma once
// CTerrain: the land, a 456 x 456 height field drawn as one textured triangle strip sampled
// every eighth height, and queried by the camera to keep the eye above the ground.

#include <cstdint>
#include <memory>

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

    std::unique_ptr<std::uint8_t[]> m_heightField;
    // The strip, recorded once by Compose; 0 until then.
    unsigned int m_stripList = 0;

private:
    void IssueStrip() const;
};
