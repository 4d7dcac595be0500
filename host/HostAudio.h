#pragma once
// Audio for the host: files through libsndfile, one float buffer per channel,
// and the built-in demo signal.

#include <string>
#include <vector>

namespace vhost {

struct AudioBuffer
{
  int sampleRate = 48000;
  std::vector<std::vector<float>> channels;

  int Channels() const { return static_cast<int>(channels.size()); }
  size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

enum class SampleFormat
{
  Float,
  Pcm24,
  Pcm16
};

// Reads any file libsndfile reads. Throws HostError naming the file.
AudioBuffer ReadAudioFile(const std::string& path);

// Writes a WAV file (the format by its extension when libsndfile knows it,
// else WAV). The file appears complete or not at all: it is written beside
// the target under a temporary name and renamed at the end.
void WriteAudioFile(const std::string& path, const AudioBuffer& audio, SampleFormat format);

// A few seconds of a musical tone with harmonics and a transient, at the rate
// and channel count given.
AudioBuffer MakeDemoSignal(int sampleRate, int channels, double seconds = 4.0);

struct Level
{
  double peak = 0.0;
  double rms = 0.0;
};
Level MeasureLevel(const AudioBuffer& audio);
// 20 log10 of a level; "-inf" for 0.
std::string Decibels(double level);

} // namespace vhost
