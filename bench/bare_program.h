/*
 * Splits the work in two: the constructor turns the draw list into pieces, doing the file loading,
 * rasterising and text rendering, and Frame only walks those pieces. Pieces keep the list's order,
 * since later ones paint over earlier ones. The renderer is borrowed from the caller and must
 * outlive this object, because the textures are made on it.
 */
#pragma once
// A bare SDL2 program: the same draw list replayed with plain SDL calls (pictures rasterised once at
// their drawn size, texts rendered once, opaque fills without blending), the yardstick the
// engine's frames are compared with.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "draw_list.h"

namespace pb_bench {

// Clamps before scaling, so out-of-range channels saturate instead of wrapping; 0.5 gives 127.5,
// rounded to 128.
inline Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

struct BareProgram {
  struct Piece {
    SDL_Texture* texture = nullptr;  // null: a filled rect
    SDL_Rect rect{};
    pb::Color color;
  };

  BareProgram(SDL_Renderer* renderer, const std::vector<Draw>& draws, const std::string& font_file) : renderer(renderer) {
    TTF_Init();
    for (const Draw& draw : draws) {
      if (const auto* s = std::get_if<SpriteDraw>(&draw)) {
        SDL_Rect rect{int(s->rect.x), int(s->rect.y), int(s->rect.w), int(s->rect.h)};
        // Truncation can bring a size down to 0 (0.9 becomes 0), and such a sprite leaves no
        // piece.
        if (rect.w <= 0 || rect.h <= 0) continue;
        SDL_RWops* rw = SDL_RWFromFile(s->file.c_str(), "rb");
        SDL_Surface* picture = rw ? IMG_LoadSizedSVG_RW(rw, rect.w, rect.h) : nullptr;
        if (rw) SDL_RWclose(rw);
        pieces.push_back({Texture(picture), rect, s->tint});
      } else if (const auto* f = std::get_if<FillDraw>(&draw)) {
        pieces.push_back({nullptr, {int(f->rect.x), int(f->rect.y), int(f->rect.w), int(f->rect.h)}, f->color});
      } else if (const auto* t = std::get_if<TextDraw>(&draw)) {
        const int size = std::max(1, int(std::lround(t->style.font_size)));
        // A reference into the map, so the font opened below is kept for later texts of the same
        // size.
        TTF_Font*& font = fonts[size];
        if (!font) font = TTF_OpenFont(font_file.c_str(), size);
        if (!font || t->text.empty()) continue;
        SDL_Color colour{Byte(t->style.color.r), Byte(t->style.color.g), Byte(t->style.color.b), 255};
        SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, t->text.c_str(), colour, std::max(1, int(t->box.w)));
        // Centres the text vertically in its box: y 40, height 80 and a text 50 high give 55.
        SDL_Rect rect{int(t->box.x), int(t->box.y + (t->box.h - (text ? text->h : 0)) / 2), text ? text->w : 0, text ? text->h : 0};
        // The colour is already in the pixels, so the tint stays white and only the style's alpha
        // is applied when drawing.
        pieces.push_back({Texture(text), rect, {1, 1, 1, t->style.color.a}});
      }
    }
  }
  ~BareProgram() {
    for (Piece& p : pieces)
      if (p.texture) SDL_DestroyTexture(p.texture);
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    TTF_Quit();
  }

  // Takes ownership of the surface and frees it even when no texture could be made.
  SDL_Texture* Texture(SDL_Surface* from) {
    if (!from) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, from);
    SDL_FreeSurface(from);
    return texture;
  }

  void Frame() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Piece& p : pieces) {
      if (p.texture) {
        SDL_SetTextureColorMod(p.texture, Byte(p.color.r), Byte(p.color.g), Byte(p.color.b));
        SDL_SetTextureAlphaMod(p.texture, Byte(p.color.a));
        SDL_RenderCopy(renderer, p.texture, nullptr, &p.rect);
      } else {
        // The blend mode persists on the renderer, so each fill sets its own.
        SDL_SetRenderDrawBlendMode(renderer, p.color.a < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, Byte(p.color.r), Byte(p.color.g), Byte(p.color.b), Byte(p.color.a));
        SDL_RenderFillRect(renderer, &p.rect);
      }
    }
    SDL_RenderPresent(renderer);
  }

  SDL_Renderer* renderer;
  std::map<int, TTF_Font*> fonts;
  std::vector<Piece> pieces;
};

}  // namespace pb_bench
