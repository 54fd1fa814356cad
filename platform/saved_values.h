#pragma once
// The persistent key-value store of 32-bit integers that holds all player progress.
// One store is current for the process; the application installs it at start (the
// SQLite file store) and tests install an in-memory one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class SavedValues {
 public:
  virtual ~SavedValues() = default;

  // The value stored under key, or defaultValue when the key is absent.
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue) const = 0;
  // Stores value under key. True when the value is as durable as the store promises when
  // the call returns; false when the store could not keep it there (a full disk, a file
  // gone read-only). Either way later reads give value: the store keeps it and keeps
  // trying to save it.
  virtual bool SetInt(std::string_view key, int32_t value) = 0;
  // Removes every key; true and false as for SetInt.
  virtual bool DeleteAll() = 0;
  // Folds recent writes from the store's journal into its main file. The engine calls it
  // where a pause of a few milliseconds is harmless (scene loads); durability never depends
  // on it. Stores without a journal do nothing.
  virtual void Checkpoint() {}
  // Whether the values written now reach the place the store keeps them: false while they
  // stay in memory only (a save file that is read-only, on a full disk or held by another
  // program, or no file at all), so a player can be told that progress is not being saved.
  // Cheap enough to ask every frame.
  virtual bool CanSave() const { return true; }

  // The store the game reads and writes. Never null: until one is installed, an
  // in-memory store stands in.
  static SavedValues& Current();
  // Makes store current and returns the one it replaces; a null store installs a fresh
  // in-memory one. The current store is destroyed at exit if nothing replaced it.
  static std::unique_ptr<SavedValues> Install(std::unique_ptr<SavedValues> store);
};
