#pragma once
// The one place where the game names its behaviour classes for data: every theme effect
// under exactly its class name. Runs before content is loaded (the loader checks effect
// names against it) and may run any number of times.

void RegisterGameBehaviours();
