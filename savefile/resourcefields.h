#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>

namespace savefile {

enum class Resource { Gold, Wood, Oil };

/// Where one resource's eight per-player fields lie in a save file, and the largest amount a save
/// accepts for it.
struct ResourceField
{
    Resource resource;
    const char *word; // as the player reads it in messages
    qint64 fieldBase;
    quint32 limit;
};

/// Always handled in this order: gold, wood, oil.
inline constexpr std::array<ResourceField, 3> resourceFields{{
    {Resource::Gold, "gold", 500, 0x11FFFFFF},
    {Resource::Wood, "wood", 436, 0x11FFFFFF},
    {Resource::Oil, "oil", 564, 0x22FFFFFF},
}};

inline constexpr int firstPlayer = 1;
inline constexpr int lastPlayer = 8;
inline constexpr int fieldSize = 4;

[[nodiscard]] constexpr qint64 fieldStart(const ResourceField &field, int player)
{
    return field.fieldBase + qint64(fieldSize) * (player - 1);
}

/// Where the last of a player's twelve bytes ends: a file shorter than this cannot hold them.
[[nodiscard]] constexpr qint64 fieldsEnd(int player)
{
    qint64 end = 0;
    for (const ResourceField &field : resourceFields)
        end = std::max(end, fieldStart(field, player) + fieldSize);
    return end;
}

} // namespace savefile
