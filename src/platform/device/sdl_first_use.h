#pragma once
// SettleSdlFirstUse: what SDL works out lazily and without a lock, worked out once on the main
// thread before the run starts a thread of its own.
namespace pb {

// Call first thing in main(), before any thread exists; cheap (well under a millisecond).
//
// SDL 2 finds the CPU's features on first use, and it stores an empty set before it fills it in: a
// thread that asks meanwhile is told there is no SSE2. Its sample converters are chosen from those
// features, also on first use; told "no SSE2", an x86-64 build (which has no plain-C fallback)
// chooses none, and that conversion fails with "No conversion from source format to float
// available" (SDL_mixer's loader says "Unrecognized audio format"). At the start of a run, picture
// workers making their first surfaces and the first sound being converted are such a pair.
// Settled here, both are only read afterwards, and starting a thread publishes them to it, so
// there is nothing left for two threads to race on.
void SettleSdlFirstUse();

}  // namespace pb
