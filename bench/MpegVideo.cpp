#include "imagefiles/TMpeg.h"
#include "vcl/TBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#ifdef ORVETICA_BENCH_LIBAVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}
#endif

// MPEG-1 video of 50 frames of 1024 x 768 at quantiser 8, as the blink tools
// write it: crops of a sky picture that move by a pixel a frame, every frame
// an intra-coded picture. The program's encoder takes the 32-bit display
// bitmap (colour conversion included); libavcodec's mpeg1video encoder,
// intra only at qscale 8 on one thread, takes the same frames already as
// YUV 4:2:0 planes (the planes the program's encoder made of them). The
// colour conversion alone (TMpegImage::FromBitmap) is measured beside them.
// Items processed are frames; the counter "kB_frame" gives the coded size.

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kFrames = 50;
constexpr int32_t kQuantiser = 8;

class TCountingOutput : public ov::IMpegOutput
{
public:
    size_t Bytes = 0;
    void Write(const uint8_t*, size_t count) override { Bytes += count; }
};

// A colour sky picture larger than the frames: background, gradient, noise
// and stars.
const ov::vcl::TBitmap& Sky()
{
    static const ov::vcl::TBitmap sky = [] {
        ov::vcl::TBitmap b(kWidth + kFrames + 8, kHeight + kFrames + 8, ov::vcl::TPixelFormat::pf32bit);
        std::mt19937 random(9);
        std::normal_distribution<float> noise(0.0f, 4.0f);
        std::vector<float> v(static_cast<size_t>(b.Width()) * b.Height());
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x)
                v[static_cast<size_t>(y) * b.Width() + x] = 30.0f + 0.02f * x + noise(random);
        std::uniform_real_distribution<float> where(0.0f, 1.0f);
        for (int32_t s = 0; s < 600; ++s) {
            const int32_t cx = static_cast<int32_t>(where(random) * b.Width());
            const int32_t cy = static_cast<int32_t>(where(random) * b.Height());
            const float peak = 255.0f * where(random);
            for (int32_t dy = -5; dy <= 5; ++dy)
                for (int32_t dx = -5; dx <= 5; ++dx) {
                    const int32_t x = cx + dx, y = cy + dy;
                    if (x >= 0 && y >= 0 && x < b.Width() && y < b.Height())
                        v[static_cast<size_t>(y) * b.Width() + x] +=
                            peak * std::exp(-(dx * dx + dy * dy) / 3.0f);
                }
        }
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x) {
                const auto g = static_cast<uint32_t>(
                    std::clamp(v[static_cast<size_t>(y) * b.Width() + x], 0.0f, 255.0f));
                b.Pixels32FromBottom(y)[x] = std::min(g + 12, 255u) << 16 | g << 8 | g * 9 / 10;
            }
        return b;
    }();
    return sky;
}

// Frame K: the crop whose top-left pixel moves K pixels right and down.
int32_t OffsetX(int32_t k)
{
    return -k;
}
int32_t OffsetY(int32_t k)
{
    return kHeight + k - Sky().Height();
}

void BM_OrveticaMpeg1(benchmark::State& state)
{
    const ov::vcl::TBitmap& sky = Sky();
    size_t bytes = 0;
    for (auto _ : state) {
        TCountingOutput out;
        ov::TMpeg mpeg;
        mpeg.Start(kWidth, kHeight, kQuantiser, 2000, 2, out);
        for (int32_t k = 0; k < kFrames; ++k)
            mpeg.AddFrame(sky, OffsetX(k), OffsetY(k));
        mpeg.Finish();
        bytes = out.Bytes;
    }
    state.counters["kB_frame"] = static_cast<double>(bytes) / kFrames / 1000.0;
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_OrveticaColorConversion(benchmark::State& state)
{
    const ov::vcl::TBitmap& sky = Sky();
    ov::TMpegImage frame;
    frame.SetSize(kWidth, kHeight);
    for (auto _ : state)
        for (int32_t k = 0; k < kFrames; ++k) {
            frame.FromBitmap(sky, OffsetX(k), OffsetY(k));
            benchmark::DoNotOptimize(frame.Y.Data.data());
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

#ifdef ORVETICA_BENCH_LIBAVCODEC
// The frames' planes as the program's encoder makes them.
const std::vector<ov::TMpegImage>& Planes()
{
    static const std::vector<ov::TMpegImage> planes = [] {
        std::vector<ov::TMpegImage> all(kFrames);
        for (int32_t k = 0; k < kFrames; ++k) {
            all[static_cast<size_t>(k)].SetSize(kWidth, kHeight);
            all[static_cast<size_t>(k)].FromBitmap(Sky(), OffsetX(k), OffsetY(k));
        }
        return all;
    }();
    return planes;
}

void CopyPlane(const ov::TImageBW& plane, uint8_t* target, int linesize, int width, int height)
{
    for (int y = 0; y < height; ++y)
        std::memcpy(target + static_cast<ptrdiff_t>(y) * linesize,
                    plane.Data.data() + static_cast<size_t>(y) * plane.Stride, static_cast<size_t>(width));
}

void BM_LibavcodecMpeg1(benchmark::State& state)
{
    const std::vector<ov::TMpegImage>& planes = Planes();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (codec == nullptr) {
        state.SkipWithError("no mpeg1video encoder");
        return;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    size_t bytes = 0;
    for (auto _ : state) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->width = kWidth;
        context->height = kHeight;
        context->time_base = {1, 25};
        context->framerate = {25, 1};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->gop_size = 0;
        context->max_b_frames = 0;
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * kQuantiser;
        if (avcodec_open2(context, codec, nullptr) < 0) {
            state.SkipWithError("avcodec_open2 failed");
            break;
        }
        bytes = 0;
        for (int32_t k = 0; k <= kFrames; ++k) {
            if (k < kFrames) {
                av_frame_make_writable(frame);
                const ov::TMpegImage& p = planes[static_cast<size_t>(k)];
                CopyPlane(p.Y, frame->data[0], frame->linesize[0], kWidth, kHeight);
                CopyPlane(p.Cb, frame->data[1], frame->linesize[1], kWidth / 2, kHeight / 2);
                CopyPlane(p.Cr, frame->data[2], frame->linesize[2], kWidth / 2, kHeight / 2);
                frame->pts = k;
                frame->quality = context->global_quality;
                frame->pict_type = AV_PICTURE_TYPE_I;
            }
            avcodec_send_frame(context, k < kFrames ? frame : nullptr);
            while (avcodec_receive_packet(context, packet) == 0) {
                bytes += static_cast<size_t>(packet->size);
                av_packet_unref(packet);
            }
        }
        avcodec_free_context(&context);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    state.counters["kB_frame"] = static_cast<double>(bytes) / kFrames / 1000.0;
    state.SetItemsProcessed(state.iterations() * kFrames);
}
#endif

} // namespace

BENCHMARK(BM_OrveticaMpeg1)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef ORVETICA_BENCH_LIBAVCODEC
BENCHMARK(BM_LibavcodecMpeg1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_OrveticaColorConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
