// The attributes a polygon carries from its vertices to its pixels, listed
// once. The edge walk of each filler, both span starts, the centre filler's
// vertex record and the clipper's cut all read this table, so a new
// attribute is one row here (and a field in raster_vertex and edge_entry).
#ifndef TARQ_RASTER_ATTRIBUTES_H
#define TARQ_RASTER_ATTRIBUTES_H

#include <array>
#include <cstddef>

#include "tarq_rasterizer.h"

namespace tq::raster {

// Which settings need an attribute. Depth is not divided by w in the centre
// filler and is not cut by the clipper (the projection makes it).
enum class group : unsigned char { depth,
                                   texture,
                                   colour,
                                   lighting,
                                   fog };

constexpr unsigned group_bit(group g) { return 1u << static_cast<unsigned>(g); }

struct attribute {
    fixed raster_vertex::*vertex;
    fixed edge_entry::*edge;
    group g;
};

inline constexpr attribute attributes[] = {
    {&raster_vertex::z, &edge_entry::z, group::depth},
    {&raster_vertex::u, &edge_entry::u, group::texture},
    {&raster_vertex::v, &edge_entry::v, group::texture},
    {&raster_vertex::r, &edge_entry::r, group::colour},
    {&raster_vertex::g, &edge_entry::g, group::colour},
    {&raster_vertex::b, &edge_entry::b, group::colour},
    {&raster_vertex::a, &edge_entry::a, group::colour},
    {&raster_vertex::nx, &edge_entry::nx, group::lighting},
    {&raster_vertex::ny, &edge_entry::ny, group::lighting},
    {&raster_vertex::nz, &edge_entry::nz, group::lighting},
    {&raster_vertex::ex, &edge_entry::ex, group::lighting},
    {&raster_vertex::ey, &edge_entry::ey, group::lighting},
    {&raster_vertex::ez, &edge_entry::ez, group::lighting},
    {&raster_vertex::w, &edge_entry::w, group::fog},  // the eye distance fog reads
};
constexpr int attribute_count = static_cast<int>(std::size(attributes));

// Indices into the table, for the pixel stages that read one attribute.
constexpr int attr_z = 0, attr_u = 1, attr_v = 2, attr_r = 3, attr_g = 4, attr_b = 5, attr_a = 6, attr_nx = 7,
              attr_w = 13;

// The indices of the attributes in the groups `groups`, in table order.
template <unsigned Groups>
constexpr auto attributes_in() {
    constexpr std::size_t n = [] {
        std::size_t k = 0;
        for (const attribute &a : attributes) k += (Groups & group_bit(a.g)) ? 1 : 0;
        return k;
    }();
    std::array<int, n> out{};
    std::size_t k = 0;
    for (int i = 0; i < attribute_count; ++i)
        if (Groups & group_bit(attributes[i].g)) out[k++] = i;
    return out;
}

constexpr unsigned all_groups = group_bit(group::depth) | group_bit(group::texture) | group_bit(group::colour) |
                                group_bit(group::lighting) | group_bit(group::fog);

static_assert(attributes[attr_z].g == group::depth && attributes[attr_u].g == group::texture &&
              attributes[attr_r].g == group::colour && attributes[attr_a].vertex == &raster_vertex::a &&
              attributes[attr_nx].vertex == &raster_vertex::nx && attributes[attr_w].vertex == &raster_vertex::w);

}  // namespace tq::raster

#endif
