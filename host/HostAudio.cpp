#include "HostAudio.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "HostError.h"

namespace vhost {

AudioBuffer ReadAudioFile(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
    throw HostError("cannot read audio file " + path + ": " + sf_strerror(nullptr));
  if (info.channels < 1 || info.frames < 0)
  {
    sf_close(file);
    throw HostError("cannot read audio file " + path + ": no audio channels");
  }
  AudioBuffer audio;
  audio.sampleRate = info.samplerate;
  audio.channels.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
  std::vector<float> interleaved(4096 * static_cast<size_t>(info.channels));
  sf_count_t done = 0;
  while (done < info.frames)
  {
    const sf_count_t want = std::min<sf_count_t>(4096, info.frames - done);
    const sf_count_t got = sf_readf_float(file, interleaved.data(), want);
    if (got <= 0)
      break;
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < info.channels; ++c)
        audio.channels[static_cast<size_t>(c)][static_cast<size_t>(done + i)] =
          interleaved[static_cast<size_t>(i * info.channels + c)];
    done += got;
  }
  const int error = sf_error(file);
  sf_close(file);
  if (done != info.frames || error != SF_ERR_NO_ERROR)
    throw HostError("cannot read audio file " + path + ": it ends early or is damaged");
  return audio;
}

void WriteAudioFile(const std::string& path, const AudioBuffer& audio, SampleFormat format)
{
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.Channels();
  int subtype = SF_FORMAT_FLOAT;
  if (format == SampleFormat::Pcm24)
    subtype = SF_FORMAT_PCM_24;
  else if (format == SampleFormat::Pcm16)
    subtype = SF_FORMAT_PCM_16;
  info.format = SF_FORMAT_WAV | subtype;

  const std::string temp = path + ".part-" + std::to_string(getpid());
  SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (!file)
    throw HostError("cannot write output file " + path + ": " + sf_strerror(nullptr));
  // Values beyond full scale stay as they are in float files and are
  // clipped in integer ones.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

  const size_t frames = audio.Frames();
  const int channels = audio.Channels();
  std::vector<float> interleaved(4096 * static_cast<size_t>(channels));
  bool ok = true;
  for (size_t start = 0; start < frames && ok; start += 4096)
  {
    const size_t n = std::min<size_t>(4096, frames - start);
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          audio.channels[static_cast<size_t>(c)][start + i];
    ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
  }
  const bool closed = sf_close(file) == 0;
  if (!ok || !closed || std::rename(temp.c_str(), path.c_str()) != 0)
  {
    std::remove(temp.c_str());
    throw HostError("cannot write output file " + path + (ok ? "" : ": the disk refused the audio"));
  }
}

AudioBuffer MakeDemoSignal(int sampleRate, int channels, double seconds)
{
  AudioBuffer audio;
  audio.sampleRate = sampleRate;
  const size_t frames = static_cast<size_t>(std::llround(seconds * sampleRate));
  audio.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames));
  const double twoPi = 2.0 * std::numbers::pi;
  // A2 (110 Hz) with its first harmonics falling off, a slow swell, and a
  // short decaying noise burst a second in, as a drum hit would be.
  const double f0 = 110.0;
  const double amplitudes[] = {0.35, 0.18, 0.10, 0.06, 0.04, 0.025};
  uint32_t noise = 0x12345678u;
  for (size_t i = 0; i < frames; ++i)
  {
    const double t = static_cast<double>(i) / sampleRate;
    const double envelope = std::min(1.0, t / 0.05) * (0.75 + 0.25 * std::sin(twoPi * 0.5 * t));
    double tone = 0.0;
    for (int h = 0; h < 6; ++h)
      tone += amplitudes[h] * std::sin(twoPi * f0 * (h + 1) * t);
    tone *= envelope;
    noise = noise * 1664525u + 1013904223u;
    const double white = (static_cast<double>(noise >> 8) / 8388608.0) - 1.0;
    const double hit = t >= 1.0 ? 0.6 * white * std::exp(-(t - 1.0) / 0.03) : 0.0;
    for (int c = 0; c < channels; ++c)
    {
      // The right channel a little detuned, so stereo is audibly stereo.
      const double detune = c == 0 ? 0.0 : 0.02 * std::sin(twoPi * f0 * 1.003 * t);
      audio.channels[static_cast<size_t>(c)][i] = static_cast<float>(0.5 * (tone + detune + hit));
    }
  }
  return audio;
}

Level MeasureLevel(const AudioBuffer& audio)
{
  Level level;
  double sum = 0.0;
  size_t count = 0;
  for (const auto& channel : audio.channels)
    for (float s : channel)
    {
      level.peak = std::max(level.peak, static_cast<double>(std::fabs(s)));
      sum += static_cast<double>(s) * s;
      ++count;
    }
  level.rms = count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
  return level;
}

std::string Decibels(double level)
{
  if (!(level > 0.0))
    return "-inf dBFS";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f dBFS", 20.0 * std::log10(level));
  return buf;
}

} // namespace vhost
