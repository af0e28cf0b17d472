/*
 * Passes a component's sequence calls to the engine, reached through its owner object. owner_
 * starts null, so none of this works inside a constructor.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace pb {

Engine& Component::engine() const { return owner_->engine(); }

SequenceHandle Component::StartSequence(Sequence sequence) { return engine().StartSequence(*this, std::move(sequence), true); }

void Component::StartDelayedCall(Sequence sequence) { engine().StartSequence(*this, std::move(sequence), false); }

void Component::StopAllSequences() { engine().StopSequences(*this, true); }

}  // namespace pb
