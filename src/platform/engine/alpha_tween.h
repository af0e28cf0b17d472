#pragma once
// TweenAlpha: a sequence that moves the alpha of a widget's colour to a target, linearly over a
// time in game seconds, frame by frame on the main thread.
//
//   StartSequence(TweenAlpha(HandleOf(blackout_image), 1.0f, 1.0));   // fade to opaque in 1 s
//   co_await TweenAlpha(portrait, 0.0f, 0.3);                        // inside another sequence
//
// It is a Sequence rather than a component so that it runs inside the owner's other sequences and
// ends the way they do: when the component that started it is switched off or destroyed, the
// tween stops where it is. It also stops, silently, when the widget goes away. The alpha starts
// from the widget's alpha when the sequence starts; after `seconds` of game time it is exactly
// `to`. A time of 0 or less sets it at once, without waiting for a frame. Colour channels other
// than alpha are left alone, so a tween can run while something else changes the colour.
//
// T is any widget with a `Color color` member: Image, SpriteRenderer (its material colour), Text.
#include <algorithm>
#include <concepts>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/sequence.h"
#include "platform/base/geometry.h"

namespace pb {

template <class T>
  requires requires(T& widget) {
    { widget.color } -> std::convertible_to<Color>;
  }
Sequence TweenAlpha(Handle<T> widget, float to, double seconds) {
  if (!widget) co_return;
  to = std::clamp(to, 0.f, 1.f);
  if (seconds <= 0) {
    widget->color.a = to;
    co_return;
  }
  const float from = widget->color.a;
  const double start = widget->engine().time().now;
  while (true) {
    co_await NextFrame{};
    if (!widget) co_return;
    const double t = (widget->engine().time().now - start) / seconds;
    if (t >= 1 - 1e-9) break;
    widget->color.a = from + (to - from) * static_cast<float>(t);
  }
  widget->color.a = to;
}

}  // namespace pb
