#pragma once
// Placement of an object on the 1080x1920 canvas. Positions are in canvas pixels relative to the
// parent's position, x to the right and y downwards; an object's rect is centred on its position.
// Scale multiplies the object's size and the placement of its children.
namespace pb {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  float x = 0;  // left
  float y = 0;  // top
  float w = 0;
  float h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Centre() const { return {x + w / 2, y + h / 2}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;

}  // namespace pb
