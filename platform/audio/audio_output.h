#pragma once
// The contract between the sound facade and a device backend. An output pulls mixed samples
// from a feed: the SDL output on SDL's audio thread, the headless one when a test asks. Audio
// owns the current output and is the feed it pulls from.

struct AudioFormat {
  int sampleRateHz = 48000;
  int channels = 2;  // interleaved; every channel gets the same (mono) mix
};

// What an output pulls from. Render may be called on the output's own thread: it must
// fill `out` (frames × channels floats, interleaved) quickly, without allocating.
class AudioFeed {
 public:
  virtual ~AudioFeed() = default;
  virtual void Render(float* out, int frames, int channels, int sampleRateHz) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Opens the output paused; once resumed it pulls from feed, which must outlive the open
  // output. The device may grant another format (see Format). On a machine without sound
  // the output stays closed and the game runs silent; Open never throws for that.
  virtual void Open(AudioFeed& feed, AudioFormat requested) = 0;
  // Stops (true) or resumes (false) pulling; voices stand still while paused.
  virtual void SetPaused(bool paused) = 0;
  // Stops pulling for good: when it returns the feed is no longer called. Safe to repeat.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The format granted by the device; meaningful while open.
  virtual AudioFormat Format() const = 0;
};
