/*
 * Decodes whole FLAC and Ogg Vorbis streams to float samples through libFLAC and vorbisfile,
 * without relying on the length a header claims. Opening picks the decoder by format name, reads
 * the headers for channel count and rate, then sets a memory budget from the size of the stream.
 * Decoding gathers the output in pieces, checks it against that budget and finally copies it into
 * one buffer. Headers must be read before decoding, and both steps consume the same forward-only
 * input, so a decoder serves for one pass.
 */
#include "impulse/CompressedAudioDecoder.h"

#include "impulse/ImpulseMemoryBudget.h"
#include "impulse/MemoryException.h"

#include <FLAC/stream_decoder.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace VantLib
{

namespace
{
// These must equal what JUCE's formats answer from getFormatName, because AudioFileSource passes
// that text to decodes and open. With a different spelling decodes would answer false and the file
// would go to JUCE's own reader.
const juce::String flacFormatName{"FLAC file"};
const juce::String vorbisFormatName{"Ogg-Vorbis file"};

/** Samples as the decoder produces them, kept in pieces of bounded size: growing never copies what
    was decoded, and the total never passes the budget. */
class DecodedPieces
{
public:
    // A piece holds about 65536 samples over all channels: 32768 frames for stereo. Above 64
    // channels the floor of 1024 frames takes over, so pieces then grow with the channel count.
    DecodedPieces (int numChannels, juce::int64 maxSampleBytesToUse, juce::int64 maxFramesToKeep)
        : channels (numChannels)
        , pieceFrames (juce::jmax (1024, (1 << 16) / juce::jmax (1, numChannels)))
        , maxSampleBytes (maxSampleBytesToUse)
        , maxFrames (maxFramesToKeep)
    {
    }

    /** Appends numFrames frames; copyChannel (channel, firstFrame, dest, n) writes n frames of a
        channel, starting at firstFrame of the decoder's output, to dest. Frames beyond maxFrames
        are dropped; answers false once no more fit.
        @throws MemoryException when the samples would pass the budget */
    template <typename CopyChannel>
    bool append (int numFrames, CopyChannel&& copyChannel)
    {
        numFrames = (int) juce::jmin ((juce::int64) numFrames, maxFrames - frames);

        if (numFrames <= 0)
            return false;

        // Tested before anything is stored, in 64-bit arithmetic because frames is 64 bits wide.
        // With 100 stereo frames kept and 50 more coming, 150 * 2 * 4 = 1200 bytes are compared.
        // The unused tail of the last piece isn't counted.
        if ((frames + numFrames) * channels * (juce::int64) sizeof (float) > maxSampleBytes)
            throw MemoryException();

        for (int done = 0; done < numFrames;)
        {
            if (pieces.empty() || usedInLastPiece == pieceFrames)
            {
                pieces.push_back (std::make_unique<juce::AudioBuffer<float>> (channels, pieceFrames));
                usedInLastPiece = 0;
            }

            // A block may straddle two pieces. With 30000 of 32768 frames used, a block of 4096
            // puts 2768 frames here and the other 1328 in a new piece on the next round.
            const auto n = juce::jmin (numFrames - done, pieceFrames - usedInLastPiece);

            for (int ch = 0; ch < channels; ++ch)
                copyChannel (ch, done, pieces.back()->getWritePointer (ch, usedInLastPiece), n);

            usedInLastPiece += n;
            done += n;
        }

        frames += numFrames;
        // Answers false as soon as the limit is reached exactly, so the caller stops without
        // decoding another block.
        return frames < maxFrames;
    }

    juce::int64 getNumFrames() const noexcept { return frames; }

    // Joins the pieces into target and leaves this object without pieces. The cast to int relies
    // on maxFrames fitting an int, as the limit passed by AudioFileSource does. Without any frames
    // the target gets its channels but no samples.
    void moveInto (juce::AudioBuffer<float>& target)
    {
        target.setSize (channels, (int) frames, false, false, false);
        int position = 0;

        for (auto& piece : pieces)
        {
            // Every piece but the last is full, so only the last is cut to the frames that remain.
            const auto n = (int) juce::jmin ((juce::int64) pieceFrames, frames - position);

            for (int ch = 0; ch < channels; ++ch)
                target.copyFrom (ch, position, *piece, ch, 0, n);

            position += n;
            piece.reset();
        }

        pieces.clear();
    }

private:
    const int channels, pieceFrames;
    const juce::int64 maxSampleBytes, maxFrames;
    juce::int64 frames = 0;
    int usedInLastPiece = 0;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> pieces;
};

//==================================================================================================
class FlacDecoder : public CompressedAudioDecoder
{
public:
    explicit FlacDecoder (std::unique_ptr<juce::InputStream> stream)
        : input (std::move (stream))
        , decoder (FLAC__stream_decoder_new())
    {
    }

    ~FlacDecoder() override
    {
        // The decoder goes first, while input still exists: members are destroyed only after this
        // body, and the callbacks read through input.
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    bool readHeaders()
    {
        // Without seek, tell, length and end callbacks the decoder reads straight on to the end.
        if (decoder == nullptr ||
            FLAC__stream_decoder_init_stream (decoder, readCallback, nullptr, nullptr, nullptr, nullptr,
                                              writeCallback, metadataCallback, errorCallback,
                                              this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;

        // The result isn't looked at. What counts is whether metadataCallback has stored a usable
        // channel count and rate by now.
        FLAC__stream_decoder_process_until_end_of_metadata (decoder);
        return numChannels > 0 && sampleRate > 0.0;
    }

    void decodeAll (juce::AudioBuffer<float>& target, juce::int64 maxFrames) override
    {
        DecodedPieces decoded (numChannels, maxSampleBytes, maxFrames);
        // writeCallback reaches the local collector through this pointer. It is reset after the
        // loop, before anything can be thrown, so it never outlives the collector.
        pieces = &decoded;

        // Leaving the loop by any route keeps the frames decoded so far. Sixteen calls in a row
        // without progress end it too, so a decoder that gets stuck on damaged data can't loop
        // forever.
        for (int idleCalls = 0; idleCalls < 16;)
        {
            const auto positionBefore = input->getPosition();
            const auto framesBefore = decoded.getNumFrames();

            if (! FLAC__stream_decoder_process_single (decoder))
                break;

            const auto state = FLAC__stream_decoder_get_state (decoder);

            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
                break;

            // Both signs are needed: the decoder may deliver frames from bytes it had already
            // buffered, or read on through data that gives no frames.
            const bool progressed =
                input->getPosition() != positionBefore || decoded.getNumFrames() != framesBefore;
            idleCalls = progressed ? 0 : idleCalls + 1;
        }

        pieces = nullptr;

        if (failure != nullptr)
            std::rethrow_exception (std::exchange (failure, nullptr));

        decoded.moveInto (target);
    }

private:
    std::unique_ptr<juce::InputStream> input;
    FLAC__StreamDecoder* decoder;
    DecodedPieces* pieces = nullptr;
    // Holds what writeCallback caught until decodeAll can rethrow it; null when nothing went
    // wrong.
    std::exception_ptr failure;

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                       size_t* bytes, void* client)
    {
        auto& input = *static_cast<FlacDecoder*> (client)->input;
        // The cap of 1 MiB keeps the request within an int; the decoder simply asks again for
        // more. A read error counts as the end of the stream.
        const auto n = input.read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 20));

        if (n <= 0)
        {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }

        *bytes = (size_t) n;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* client)
    {
        auto& self = *static_cast<FlacDecoder*> (client);
        const auto channelsInFrame = (int) frame->header.channels;
        // A 16-bit sample is shifted by 16: 16384 becomes 2^30, which scales to 0.5. The test
        // below refuses sample widths outside 1 to 32 bits, for which the shift would be
        // undefined.
        const auto shift = 32 - (int) frame->header.bits_per_sample;

        if (self.pieces == nullptr || channelsInFrame <= 0 || shift < 0 || shift > 31)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

        // Left-justified to 32 bits and scaled by 2^-31, as integer data from any reader.
        constexpr float scale = 1.0f / (float) 0x80000000u;

        // No exception may pass through the C library: it is kept and thrown once decoding stopped.
        try
        {
            const bool more = self.pieces->append (
                (int) frame->header.blocksize,
                [&] (int channel, int first, float* dest, int n)
                {
                    // A frame with fewer channels than the stream header announced repeats its
                    // last one, so every target channel is written; surplus channels are ignored.
                    const auto* source = buffer[juce::jmin (channel, channelsInFrame - 1)] + first;

                    for (int i = 0; i < n; ++i)
                        dest[i] = (float) (int32_t) ((uint32_t) source[i] << shift) * scale;
                });

            // Aborting because maxFrames is reached is no error: failure stays null and decodeAll
            // still delivers the samples.
            return more ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                        : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        catch (...)
        {
            self.failure = std::current_exception();
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                  void* client)
    {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        auto& self = *static_cast<FlacDecoder*> (client);
        self.numChannels = (int) metadata->data.stream_info.channels;
        self.sampleRate = (double) metadata->data.stream_info.sample_rate;
    }

    // Damaged frames are skipped; the decoder finds the next one itself.
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
};

//==================================================================================================
class VorbisDecoder : public CompressedAudioDecoder
{
public:
    explicit VorbisDecoder (std::unique_ptr<juce::InputStream> stream)
        : input (std::move (stream))
    {
    }

    ~VorbisDecoder() override
    {
        // Only a file that opened successfully needs clearing. No close callback was given, so
        // this leaves the stream to input, which is destroyed afterwards.
        if (opened)
            ov_clear (&file);
    }

    bool readHeaders()
    {
        // Without a seek callback the file is read as a stream: its length, which would come from
        // the last page's granule position, is never looked at.
        const ov_callbacks callbacks{readCallback, nullptr, nullptr, nullptr};
        opened = ov_open_callbacks (input.get(), &file, nullptr, 0, callbacks) == 0;

        if (! opened)
            return false;

        // Link -1 means the one being decoded, here the first; its channel count and rate become
        // those of the whole result.
        const auto* info = ov_info (&file, -1);

        if (info == nullptr)
            return false;

        numChannels = info->channels;
        sampleRate = (double) info->rate;
        return numChannels > 0 && sampleRate > 0.0;
    }

    void decodeAll (juce::AudioBuffer<float>& target, juce::int64 maxFrames) override
    {
        DecodedPieces decoded (numChannels, maxSampleBytes, maxFrames);
        auto positionOfLastHole = (juce::int64) -1;

        for (;;)
        {
            float** pcm = nullptr;
            int link = 0;
            // Gives at most 4096 frames per call, often fewer. The samples belong to vorbisfile
            // and last only until the next call, so append copies them at once.
            const auto n = ov_read_float (&file, &pcm, 4096, &link);

            if (n == OV_HOLE)
            {
                // A gap in the data: decoding goes on after it, as long as the stream moves.
                const auto position = input->getPosition();

                // A second hole at the same input position means nothing was read in between, so
                // going on could repeat endlessly.
                if (position == positionOfLastHole)
                    break;

                positionOfLastHole = position;
                continue;
            }

            // Zero is the end of the stream and other negative values are errors; either way what
            // was decoded so far is delivered.
            if (n <= 0)
                break;

            // A chained file may change its channel count from one link to the next.
            const auto* info = ov_info (&file, -1);
            const int channelsInLink = info != nullptr ? info->channels : 0;

            if (channelsInLink <= 0)
                break;

            const bool more =
                decoded.append ((int) n,
                                [&] (int channel, int first, float* dest, int count)
                                {
                                    // A mono link in a stereo file fills both sides; channels
                                    // beyond those of the first link are dropped.
                                    std::memcpy (dest, pcm[juce::jmin (channel, channelsInLink - 1)] + first,
                                                 (size_t) count * sizeof (float));
                                });

            if (! more)
                break;
        }

        decoded.moveInto (target);
    }

private:
    std::unique_ptr<juce::InputStream> input;
    OggVorbis_File file{};
    bool opened = false;

    // Works like fread: the answer counts whole items of the given size, not bytes, and 0 stands
    // for the end. The size is tested first because it is the divisor.
    static size_t readCallback (void* buffer, size_t size, size_t count, void* source)
    {
        if (size == 0)
            return 0;

        const auto bytes = juce::jmin (size * count, (size_t) 1 << 20);
        const auto n = static_cast<juce::InputStream*> (source)->read (buffer, (int) bytes);
        return n > 0 ? (size_t) n / size : 0;
    }
};

template <typename Decoder>
std::unique_ptr<CompressedAudioDecoder> openWith (const juce::String& formatName,
                                                  std::unique_ptr<juce::InputStream> stream,
                                                  juce::int64 bytesPerFileByte)
{
    // The length must be taken before the stream is moved into the decoder. It feeds the budget,
    // which has to be set before decodeAll copies it into its collector.
    const auto fileBytes = stream->getTotalLength();
    auto decoder = std::make_unique<Decoder> (std::move (stream));

    if (! decoder->readHeaders())
        return {};

    decoder->formatName = formatName;
    decoder->maxSampleBytes = ImpulseMemoryBudget::maxSampleBytes (fileBytes, bytesPerFileByte);
    return decoder;
}
} // namespace

bool CompressedAudioDecoder::decodes (const juce::String& formatName)
{
    return formatName == flacFormatName || formatName == vorbisFormatName;
}

// Takes over the stream in every case. The answer is null for a missing stream, an unknown format
// name or headers that can't be read, and AudioFileSource then stays invalid.
std::unique_ptr<CompressedAudioDecoder>
CompressedAudioDecoder::open (const juce::String& formatName, std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return {};

    if (formatName == flacFormatName)
        return openWith<FlacDecoder> (formatName, std::move (stream),
                                      ImpulseMemoryBudget::flacBytesPerFileByte);

    if (formatName == vorbisFormatName)
        return openWith<VorbisDecoder> (formatName, std::move (stream),
                                        ImpulseMemoryBudget::vorbisBytesPerFileByte);

    return {};
}

} // namespace VantLib
