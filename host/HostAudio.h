#pragma once
// Audio for the host: files through libsndfile, read and written block by
// block, a whole-file buffer for small files, the built-in demo signal, and
// level measurement.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace vhost {

class SafeOutputFile;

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
int BytesPerSample(SampleFormat format);
// "32-bit float", "24-bit PCM", "16-bit PCM".
const char* SampleFormatText(SampleFormat format);

// An audio file opened for reading in blocks. What its header says about
// the length is used for messages and checks only, never to size memory.
class AudioFileReader
{
public:
  // Throws HostError naming the file when it cannot be read, and when its
  // data chunk declares more audio than the file holds.
  explicit AudioFileReader(const std::string& path);
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  const std::string& Path() const { return mPath; }
  int Channels() const { return mChannels; }
  int SampleRate() const { return mSampleRate; }
  // The frame count the file's header gives, or -1 when it gives none.
  int64_t ExpectedFrames() const { return mExpected; }
  int64_t FramesRead() const { return mRead; }

  // Reads up to frames frames, interleaved; returns how many, 0 at the end
  // of the audio or at a read error.
  size_t Read(float* interleaved, size_t frames);
  // After the last Read: throws HostError, naming the frames expected and
  // found, when the file ended early or could not be decoded to its end.
  void RequireComplete() const;

private:
  std::string mPath;
  SNDFILE* mFile = nullptr;
  int mChannels = 0;
  int mSampleRate = 0;
  int64_t mExpected = -1;
  int64_t mRead = 0;
  bool mFailed = false;
};

// The container an output path gets, by its extension: WAV unless it ends
// in .aif or .aiff. A WAV file is written as RF64 and comes out as plain
// RIFF WAV when it stays under 4 GiB; an AIFF file holds at most 4 GiB.
struct OutputFormat
{
  int container = 0;         // libsndfile's major format
  const char* name = "";     // "WAV", "AIFF"
  uint64_t maxDataBytes = 0; // 0: no limit
};
OutputFormat ChooseOutputFormat(const std::string& path);
// Throws HostError when frames of audio in this format do not fit the container.
void RequireFits(const OutputFormat& container, SampleFormat format, int channels, uint64_t frames,
                 const std::string& path);

// Audio written block by block into a file that is being written safely.
class AudioFileWriter
{
public:
  AudioFileWriter(SafeOutputFile& file, const OutputFormat& container, SampleFormat format, int sampleRate,
                  int channels);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Throws HostError when the disk refuses the audio, or when it would not
  // fit the container.
  void Write(const float* interleaved, size_t frames);
  // Completes the file's headers; the file is then ready to be committed.
  void Finish();
  // What the finished file is: "32-bit float WAV", "16-bit PCM RF64", ...
  std::string Description() const;

private:
  SafeOutputFile& mFile;
  OutputFormat mContainer;
  SampleFormat mFormat;
  int mChannels;
  SNDFILE* mSndfile = nullptr;
  uint64_t mDataBytes = 0;
  std::string mWritten;
};

// The whole of a (small) file, read through AudioFileReader.
AudioBuffer ReadAudioFile(const std::string& path);
// Writes a whole buffer through AudioFileWriter, safely.
void WriteAudioFile(const std::string& path, const AudioBuffer& audio, SampleFormat format);

// A few seconds of a musical tone with harmonics and a transient, at the rate
// and channel count given.
AudioBuffer MakeDemoSignal(int sampleRate, int channels, double seconds = 4.0);

// Peak and RMS of the finite samples, and the count of samples that are not
// finite (NaN or infinite).
struct Level
{
  double peak = 0.0;
  double rms = 0.0;
  uint64_t nonFinite = 0;
};

class LevelMeter
{
public:
  void Add(const float* samples, size_t count);
  Level Result() const;
  // "peak -6.02 dBFS, RMS -9.03 dBFS", or with non-finite samples
  // "3 of 2048 samples not finite (NaN or infinite); the others peak ..., RMS ...".
  std::string Summary() const;

private:
  double mPeak = 0.0;
  double mSum = 0.0;
  uint64_t mFinite = 0;
  uint64_t mNonFinite = 0;
};

Level MeasureLevel(const AudioBuffer& audio);
// 20 log10 of a level; "-inf" for 0.
std::string Decibels(double level);

} // namespace vhost
