/*
 * Moves audio between files and memory through libsndfile, and also generates and measures it.
 * Reading compares the length a WAV header declares with what the file holds, hands out
 * interleaved blocks, and leaves it to the caller to ask after the last block whether the audio
 * was complete. Writing picks a container from the path, checks that the audio fits, streams
 * blocks into the descriptor of a SafeOutputFile, and completes the headers before the commit.
 * File failures surface as HostError with the path in the message.
 */
#include "HostAudio.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>

#include "HostError.h"
#include "HostSafeFile.h"

namespace vhost {

namespace {

// Room left for the headers and chunks around the audio in a container
// whose sizes are 32-bit.
constexpr uint64_t kHeaderRoom = 64 * 1024;
// 4294967295 - 65536 = 4294901759 bytes of audio at most.
constexpr uint64_t k32BitDataBytes = 0xFFFFFFFFull - kHeaderRoom;
// Frames per block in the whole-file functions; a stereo block is 8192 floats, or 32 KiB.
constexpr size_t kCopyFrames = 4096;

int SubtypeOf(SampleFormat format)
{
  switch (format)
  {
    case SampleFormat::Float: return SF_FORMAT_FLOAT;
    case SampleFormat::Pcm24: return SF_FORMAT_PCM_24;
    case SampleFormat::Pcm16: return SF_FORMAT_PCM_16;
  }
  // Reached only by a value that is none of the enumerators.
  return SF_FORMAT_FLOAT;
}

// The bytes of one sample in a file of this libsndfile format, or 0 for a
// compressed one.
int StoredSampleBytes(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    // The 0 makes the reader skip its header check, since bytes cannot be turned into frames when
    // samples have no fixed size.
    default: return 0;
  }
}

uint32_t Le32(const unsigned char* p)
{
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
  // 24 would run into the sign bit. The bytes 00 01 00 00 give 256.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Le64(const unsigned char* p)
{
  return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}

// The size in bytes that a RIFF or RF64 WAV file's data chunk declares, or
// nothing when the file is no such file or declares no usable size (writers
// that do not know the length write 0 or all ones).
std::optional<uint64_t> DeclaredWavDataBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head + 8, "WAVE", 4) != 0)
    return std::nullopt;
  const bool rf64 = std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0;
  if (!rf64 && std::memcmp(head, "RIFF", 4) != 0)
    return std::nullopt;
  std::optional<uint64_t> ds64Data;
  // The cap ends the search in a file made of endless tiny or empty chunks.
  for (int chunks = 0; chunks < 1000; ++chunks)
  {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk))
      return std::nullopt;
    const uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "ds64", 4) == 0 && size >= 24)
    {
      unsigned char ds64[24];
      if (!in.read(reinterpret_cast<char*>(ds64), sizeof ds64))
        return std::nullopt;
      // The 64-bit data size follows the 64-bit RIFF size, so it starts at byte 8 of the chunk
      // body.
      ds64Data = Le64(ds64 + 8);
      // 24 bytes of the body are already consumed. A 28-byte chunk leaves 4 to skip, and an odd
      // size has one padding byte more.
      in.seekg(static_cast<std::streamoff>(size - 24 + (size & 1)), std::ios::cur);
      continue;
    }
    if (std::memcmp(chunk, "data", 4) == 0)
    {
      // RF64 puts all ones in the 32-bit field to point to the ds64 value; any other size there is
      // taken as it stands.
      const uint64_t bytes = rf64 && size == 0xFFFFFFFFu && ds64Data ? *ds64Data : size;
      if (bytes == 0 || (!rf64 && size == 0xFFFFFFFFu))
        return std::nullopt;
      return bytes;
    }
    // Chunks start at even offsets, so a chunk of size 5 takes up 6 bytes. The sum is made in 64
    // bits and cannot wrap for sizes near 4 GiB.
    in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
  }
  return std::nullopt;
}

std::string FramesText(int64_t frames)
{
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

} // namespace

int BytesPerSample(SampleFormat format)
{
  // Must agree with SubtypeOf, because the size limits are computed from these widths.
  return format == SampleFormat::Pcm16 ? 2 : format == SampleFormat::Pcm24 ? 3 : 4;
}

const char* SampleFormatText(SampleFormat format)
{
  switch (format)
  {
    case SampleFormat::Float: return "32-bit float";
    case SampleFormat::Pcm24: return "24-bit PCM";
    case SampleFormat::Pcm16: return "16-bit PCM";
  }
  return "";
}

// --- reading -------------------------------------------------------------------

AudioFileReader::AudioFileReader(const std::string& path) : mPath(path)
{
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile)
    throw HostError("cannot read audio file " + path + ": " + sf_strerror(nullptr));
  if (info.channels < 1 || info.frames < 0)
  {
    // The destructor does not run for an object whose constructor throws, so each throw after a
    // successful open closes the file first.
    sf_close(mFile);
    throw HostError("cannot read audio file " + path + ": no audio channels");
  }
  mChannels = info.channels;
  mSampleRate = info.samplerate;
  // SF_COUNT_MAX stands for an unknown length; mExpected then stays -1 and RequireComplete does
  // not test for an early end.
  if (info.frames != SF_COUNT_MAX)
    mExpected = info.frames;
  // libsndfile counts the frames a cut WAV file still holds; its data chunk
  // says how many it was written with.
  const int sampleBytes = StoredSampleBytes(info.format);
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (sampleBytes > 0 && (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64))
    if (const auto bytes = DeclaredWavDataBytes(path))
    {
      // Whole frames only: 1000 bytes of 24-bit stereo are 1000 / 6 = 166 frames, and the
      // remainder is not counted as missing audio.
      const auto declared = static_cast<int64_t>(*bytes / (static_cast<uint64_t>(sampleBytes) * mChannels));
      if (declared > info.frames)
      {
        sf_close(mFile);
        throw HostError("cannot read audio file " + path + ": it ends early (its header says " + FramesText(declared) +
                        ", the file holds " + FramesText(info.frames) + ")");
      }
    }
}

AudioFileReader::~AudioFileReader()
{
  if (mFile)
    sf_close(mFile);
}

size_t AudioFileReader::Read(float* interleaved, size_t frames)
{
  // A failure is final: later calls return 0 without touching the decoder again.
  if (mFailed || frames == 0)
    return 0;
  const sf_count_t got = sf_readf_float(mFile, interleaved, static_cast<sf_count_t>(frames));
  if (got <= 0 || sf_error(mFile) != SF_ERR_NO_ERROR)
  {
    // Frames decoded before an error are still counted and returned. The failure shows as 0 on the
    // next call, and only RequireComplete tells it from a normal end.
    mFailed = sf_error(mFile) != SF_ERR_NO_ERROR;
    if (got <= 0)
      return 0;
  }
  mRead += got;
  return static_cast<size_t>(got);
}

void AudioFileReader::RequireComplete() const
{
  const std::string expected = mExpected >= 0 ? "its header says " + FramesText(mExpected) + ", " : "";
  // Damage is tested before shortness, because a damaged file usually also yields fewer frames
  // than expected and the decoder's message says more.
  if (mFailed)
    throw HostError("cannot read audio file " + mPath + ": it is damaged (" + expected + "it could be decoded for " +
                    FramesText(mRead) + ": " + sf_strerror(mFile) + ")");
  if (mExpected >= 0 && mRead < mExpected)
    throw HostError("cannot read audio file " + mPath + ": it ends early (" + expected + "the file holds " +
                    FramesText(mRead) + ")");
}

// --- writing -------------------------------------------------------------------

OutputFormat ChooseOutputFormat(const std::string& path)
{
  std::string extension;
  const size_t dot = path.find_last_of('.');
  // A dot followed by a slash belongs to a directory: "takes.aif/mix" has no extension and becomes
  // WAV, while "mix.AIFF" is lowered and becomes AIFF.
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
    for (char c : path.substr(dot + 1))
      extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "aif" || extension == "aiff")
    return {SF_FORMAT_AIFF, "AIFF", k32BitDataBytes};
  return {SF_FORMAT_RF64, "WAV", 0};
}

void RequireFits(const OutputFormat& container, SampleFormat format, int channels, uint64_t frames,
                 const std::string& path)
{
  if (container.maxDataBytes == 0)
    return;
  const uint64_t frameBytes = static_cast<uint64_t>(BytesPerSample(format)) * static_cast<uint64_t>(channels);
  // Dividing the limit avoids a product that could overflow for huge frame counts. For 16-bit
  // stereo in AIFF, 4294901759 / 4 allows 1073725439 frames.
  if (frames > container.maxDataBytes / frameBytes)
    throw HostError("cannot write output file " + path + ": " + FramesText(static_cast<int64_t>(frames)) + " of " +
                    std::to_string(channels) + "-channel " + SampleFormatText(format) + " audio do not fit in " +
                    container.name + " (at most " + std::to_string(container.maxDataBytes / frameBytes) +
                    " frames); write a .wav file, which has no such limit");
}

AudioFileWriter::AudioFileWriter(SafeOutputFile& file, const OutputFormat& container, SampleFormat format,
                                 int sampleRate, int channels)
  : mFile(file), mContainer(container), mFormat(format), mChannels(channels)
{
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = container.container | SubtypeOf(format);
  // SF_FALSE keeps the descriptor open when libsndfile closes its handle; Finish still reads from
  // it, and the SafeOutputFile goes on using it.
  mSndfile = sf_open_fd(file.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!mSndfile)
    throw HostError("cannot write output file " + file.Target().Path() + ": " + sf_strerror(nullptr));
  // Has to be set before any audio is written.
  if (container.container == SF_FORMAT_RF64)
    sf_command(mSndfile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  // Values beyond full scale stay as they are in float files and are
  // clipped in integer ones.
  sf_command(mSndfile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter()
{
  if (mSndfile)
    sf_close(mSndfile);
}

void AudioFileWriter::Write(const float* interleaved, size_t frames)
{
  const uint64_t bytes =
    static_cast<uint64_t>(frames) * static_cast<uint64_t>(mChannels) * static_cast<uint64_t>(BytesPerSample(mFormat));
  // Checked before the block is written, so the running total never passes the limit. This covers
  // callers that stream without knowing the length beforehand, for whom RequireFits cannot decide.
  if (mContainer.maxDataBytes && mDataBytes + bytes > mContainer.maxDataBytes)
    throw HostError("cannot write output file " + mFile.Target().Path() + ": the audio has grown past what " +
                    mContainer.name + " holds; write a .wav file, which has no such limit");
  if (sf_writef_float(mSndfile, interleaved, static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames))
    throw HostError("cannot write output file " + mFile.Target().Path() + ": the disk refused the audio (" +
                    sf_strerror(mSndfile) + ")");
  mDataBytes += bytes;
}

void AudioFileWriter::Finish()
{
  SNDFILE* file = mSndfile;
  // Cleared before the close so that the destructor does not close the handle a second time, even
  // when the check below throws. No Write may follow.
  mSndfile = nullptr;
  if (sf_close(file) != 0)
    throw HostError("cannot write output file " + mFile.Target().Path() + ": the disk refused the audio");
  char magic[4] = {};
  // Whether RF64 was downgraded is known only after the close, so the name is taken from the first
  // four bytes on disk. pread leaves the file offset where it was.
  if (pread(mFile.Descriptor(), magic, sizeof magic, 0) == 4 && std::memcmp(magic, "RF64", 4) == 0)
    mWritten = "RF64";
  else
    mWritten = mContainer.name;
}

std::string AudioFileWriter::Description() const
{
  // Before Finish the container's general name stands in for the one read back.
  return std::string(SampleFormatText(mFormat)) + " " + (mWritten.empty() ? mContainer.name : mWritten);
}

AudioBuffer ReadAudioFile(const std::string& path)
{
  AudioFileReader reader(path);
  AudioBuffer audio;
  audio.sampleRate = reader.SampleRate();
  audio.channels.resize(static_cast<size_t>(reader.Channels()));
  const size_t channels = audio.channels.size();
  std::vector<float> interleaved(kCopyFrames * channels);
  // The loop also stops at a read error, hence the RequireComplete after it. The channels grow
  // with the audio actually decoded, not by the header's count.
  while (const size_t got = reader.Read(interleaved.data(), kCopyFrames))
    for (size_t i = 0; i < got; ++i)
      for (size_t c = 0; c < channels; ++c)
        audio.channels[c].push_back(interleaved[i * channels + c]);
  reader.RequireComplete();
  return audio;
}

void WriteAudioFile(const std::string& path, const AudioBuffer& audio, SampleFormat format)
{
  const OutputTarget target(path, "output file");
  const OutputFormat container = ChooseOutputFormat(path);
  // Runs before the output file is opened, so audio that is too long is refused without starting a
  // file.
  RequireFits(container, format, audio.Channels(), audio.Frames(), path);
  SafeOutputFile file(target);
  AudioFileWriter writer(file, container, format, audio.sampleRate, audio.Channels());
  const size_t frames = audio.Frames();
  const size_t channels = audio.channels.size();
  std::vector<float> interleaved(kCopyFrames * channels);
  for (size_t start = 0; start < frames; start += kCopyFrames)
  {
    // The last block may be short: 10000 frames go out as 4096, 4096 and 1808. Every channel must
    // be at least as long as the first, which sets the frame count.
    const size_t n = std::min(kCopyFrames, frames - start);
    for (size_t i = 0; i < n; ++i)
      for (size_t c = 0; c < channels; ++c)
        interleaved[i * channels + c] = audio.channels[c][start + i];
    writer.Write(interleaved.data(), n);
  }
  writer.Finish();
  // Commit comes last, once the headers are complete; an exception on the way here skips it.
  file.Commit();
}

// --- the demo signal -------------------------------------------------------------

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
  // These sum to 0.755. With 0.02 for the detuned sine and 0.6 for the burst, halved at the end,
  // the signal stays below 0.69 and does not clip.
  const double amplitudes[] = {0.35, 0.18, 0.10, 0.06, 0.04, 0.025};
  // A fixed seed makes the noise the same on every call.
  uint32_t noise = 0x12345678u;
  for (size_t i = 0; i < frames; ++i)
  {
    const double t = static_cast<double>(i) / sampleRate;
    // Fades in from zero over 0.05 s, so the start does not click, while the swell moves between
    // 0.5 and 1.0 once every 2 s.
    const double envelope = std::min(1.0, t / 0.05) * (0.75 + 0.25 * std::sin(twoPi * 0.5 * t));
    double tone = 0.0;
    for (int h = 0; h < 6; ++h)
      tone += amplitudes[h] * std::sin(twoPi * f0 * (h + 1) * t);
    tone *= envelope;
    // Stepped once per frame, outside the channel loop, so all channels get the same burst. The
    // unsigned product wraps by definition.
    noise = noise * 1664525u + 1013904223u;
    // The upper 24 bits, 0 to 16777215, map to -1 up to just under 1.
    const double white = (static_cast<double>(noise >> 8) / 8388608.0) - 1.0;
    // The burst falls to about 37% every 0.03 s: from at most 0.6 at 1 s to at most 0.22 at 1.03
    // s.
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

// --- levels --------------------------------------------------------------------

void LevelMeter::Add(const float* samples, size_t count)
{
  for (size_t i = 0; i < count; ++i)
  {
    const float s = samples[i];
    if (!std::isfinite(s))
    {
      // Counted and left out, since a single NaN or infinity would spoil the sum for good.
      ++mNonFinite;
      continue;
    }
    mPeak = std::max(mPeak, static_cast<double>(std::fabs(s)));
    // Squares are summed in double, so that small samples still count after a long run.
    mSum += static_cast<double>(s) * s;
    ++mFinite;
  }
}

Level LevelMeter::Result() const
{
  Level level;
  level.peak = mPeak;
  // With no finite samples the RMS is 0 instead of 0 / 0.
  level.rms = mFinite ? std::sqrt(mSum / static_cast<double>(mFinite)) : 0.0;
  level.nonFinite = mNonFinite;
  return level;
}

std::string LevelMeter::Summary() const
{
  const Level level = Result();
  const std::string finite = "peak " + Decibels(level.peak) + ", RMS " + Decibels(level.rms);
  if (level.nonFinite == 0)
    return finite;
  const uint64_t total = mFinite + mNonFinite;
  return std::to_string(level.nonFinite) + " of " + std::to_string(total) + " samples not finite (NaN or infinite); " +
         (mFinite ? "the others " + finite : std::string("no finite samples"));
}

Level MeasureLevel(const AudioBuffer& audio)
{
  // One meter takes all channels, so the RMS is over every sample together: a silent second
  // channel lowers it by about 3 dB, but leaves the peak alone.
  LevelMeter meter;
  for (const auto& channel : audio.channels)
    meter.Add(channel.data(), channel.size());
  return meter.Result();
}

std::string Decibels(double level)
{
  // Written as a negation so that NaN takes this branch too, along with zero and negative values.
  // A level of 0.5 gives "-6.02 dBFS".
  if (!(level > 0.0))
    return "-inf dBFS";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f dBFS", 20.0 * std::log10(level));
  return buf;
}

} // namespace vhost
