#pragma once
// The C library allocator's settings for a run of the game. Called first thing in main(), before
// any thread starts: they are not safe to change while another thread allocates.
namespace pb {

void SetUpAllocator();

}  // namespace pb
