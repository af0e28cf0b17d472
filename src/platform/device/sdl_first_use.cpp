#include "platform/device/sdl_first_use.h"

#include <SDL.h>

namespace pb {

void SettleSdlFirstUse() {
  // Needs no SDL_Init. The CPU's features first (surfaces' alignment and the blitters read them),
  // then a conversion that goes through float, which makes SDL choose its converters.
  SDL_HasSSE2();
  SDL_AudioCVT cvt;
  SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 22050, AUDIO_F32SYS, 2, 44100);
}

}  // namespace pb
