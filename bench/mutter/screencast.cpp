/*
 * Receives a PipeWire video stream as plain 32-bit pixels in memory. The constructor connects to
 * the node and offers the formats it can read; everything after that happens inside Dispatch,
 * which runs the static callbacks on the caller's thread. A format has to be agreed in OnParam
 * before OnProcess passes buffers to Deliver, which checks each one and calls onFrame. Callbacks
 * are entered from C code, so they record failures in error, and Dispatch throws them once the
 * loop has returned.
 */
#include "screencast.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <stdexcept>
#include <string>

namespace bench {

namespace {

constexpr std::uint32_t MaxSize = 8192;

// Any of the 32-bit formats a compositor gives; none with alpha in use.
constexpr spa_video_format Formats[] = {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                        SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA};

// Describes what this consumer accepts, for the producer to choose from. The result points into
// the builder's buffer, so that buffer must outlive its use.
const spa_pod *EnumFormat(spa_pod_builder &b)
{
    spa_pod_frame object{}, choice{};
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(&b, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(&b, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(&b, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(&b, SPA_MEDIA_SUBTYPE_raw);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_format, 0);
    // An Enum choice lists its default first and then all alternatives, so the first format is
    // written twice.
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(&b, Formats[0]); // the default
    for (const spa_video_format f : Formats)
        spa_pod_builder_id(&b, f);
    spa_pod_builder_pop(&b, &choice);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_size, 0);
    // A Range choice is default, minimum, maximum: 800x640 preferred, anything from 1x1 to
    // 8192x8192 accepted.
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_rectangle(&b, 800, 640);
    spa_pod_builder_rectangle(&b, 1, 1);
    spa_pod_builder_rectangle(&b, MaxSize, MaxSize);
    spa_pod_builder_pop(&b, &choice);
    // As often as the producer may: its own cap is the refresh rate.
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_maxFramerate, 0);
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
    // Default, minimum and maximum again. The minimum of 0/1 also admits a producer that states no
    // cap.
    spa_pod_builder_fraction(&b, 1000, 1);
    spa_pod_builder_fraction(&b, 0, 1);
    spa_pod_builder_fraction(&b, 1000, 1);
    spa_pod_builder_pop(&b, &choice);
    return static_cast<const spa_pod *>(spa_pod_builder_pop(&b, &object));
}

} // namespace

struct ScreenCast::PipeWire {
    pw_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_stream *stream = nullptr;
    spa_hook listener{};
    std::function<void(const FrameView &)> onFrame;
    spa_video_info_raw info{};
    // Set once a raw video format has been parsed; until then Deliver drops buffers and Format()
    // returns null.
    bool negotiated = false;
    StreamFormat format;
    // Empty while the stream works. Nothing clears it, so after a failure each later Dispatch
    // throws again.
    std::string error;

    static void OnState(void *data, pw_stream_state, pw_stream_state state, const char *error)
    {
        auto *self = static_cast<PipeWire *>(data);
        if (state == PW_STREAM_STATE_ERROR)
            self->error = std::string("the screencast stream failed: ") + (error ? error : "");
        else if (state == PW_STREAM_STATE_UNCONNECTED)
            self->error = "the screencast stream was disconnected";
    }

    // Runs for every parameter change. Other parameters, and a null one that clears the format,
    // are passed over; a raw video format is stored and answered with the buffers and metadata
    // wanted.
    static void OnParam(void *data, std::uint32_t id, const spa_pod *param)
    {
        auto *self = static_cast<PipeWire *>(data);
        if (id != SPA_PARAM_Format || !param)
            return;
        std::uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0
            || mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw
            || spa_format_video_raw_parse(param, &self->info) < 0) {
            self->error = "the screencast offers no raw video";
            return;
        }
        self->negotiated = true;
        self->format.width = static_cast<int>(self->info.size.width);
        self->format.height = static_cast<int>(self->info.size.height);
        const spa_fraction cap = self->info.max_framerate;
        // 60/1 gives 60 and 0/1 gives 0, meaning no cap; a zero denominator also counts as none,
        // which avoids the division.
        self->format.maxFramerate = cap.denom ? static_cast<double>(cap.num) / cap.denom : 0;

        // Both parameters are built one after the other in this buffer, which has to stay alive
        // until pw_stream_update_params has returned.
        std::uint8_t buffer[512];
        spa_pod_builder b{};
        spa_pod_builder_init(&b, buffer, sizeof buffer);
        spa_pod_frame object{};
        const spa_pod *params[2];
        spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
        spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_dataType, 0);
        // A bit mask of memory types. Only those readable through an ordinary pointer are listed,
        // so no DMA-BUF is negotiated.
        spa_pod_builder_int(&b, (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
        params[0] = static_cast<const spa_pod *>(spa_pod_builder_pop(&b, &object));
        // The header carries each frame's time.
        spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta);
        spa_pod_builder_prop(&b, SPA_PARAM_META_type, 0);
        spa_pod_builder_id(&b, SPA_META_Header);
        spa_pod_builder_prop(&b, SPA_PARAM_META_size, 0);
        // Deliver looks the header up with this same size and drops a buffer that has none.
        spa_pod_builder_int(&b, sizeof(spa_meta_header));
        params[1] = static_cast<const spa_pod *>(spa_pod_builder_pop(&b, &object));
        pw_stream_update_params(self->stream, params, 2);
    }

    static void OnProcess(void *data)
    {
        auto *self = static_cast<PipeWire *>(data);
        // Several buffers may be waiting, so the queue is emptied. Each goes back only after
        // Deliver returns, because the producer may then overwrite it; this is why a FrameView
        // must not be kept.
        while (pw_buffer *b = pw_stream_dequeue_buffer(self->stream)) {
            self->Deliver(*b->buffer);
            pw_stream_queue_buffer(self->stream, b);
        }
    }

    void Deliver(const spa_buffer &buffer)
    {
        const auto *header = static_cast<const spa_meta_header *>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
        // The accepted formats are packed, so all pixels lie in the first data block.
        const spa_data &d = buffer.datas[0];
        // A buffer without pixels: a pointer-only update or a failed copy.
        if (!negotiated || !header || !d.data || !d.chunk || d.chunk->size == 0
            || (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)
            || (header->flags & SPA_META_HEADER_FLAG_CORRUPTED))
            return;
        // The header's time is in nanoseconds: 2500000 becomes 2.5 ms.
        FrameView f{static_cast<double>(header->pts) * 1e-6};
        f.width = format.width;
        f.height = format.height;
        // Taken from the buffer, not computed from the width, since rows may be padded.
        f.stride = d.chunk->stride;
        f.rgbOrder = info.format == SPA_VIDEO_FORMAT_RGBx || info.format == SPA_VIDEO_FORMAT_RGBA;
        f.data = static_cast<const std::uint8_t *>(d.data) + d.chunk->offset;
        // Keeps Pixel() within the buffer: 800x640 needs a stride of at least 3200 and, at that
        // stride, 2048000 bytes. A negative stride fails the first test, before the cast to an
        // unsigned type could make it huge.
        if (f.stride < f.width * 4
            || static_cast<std::size_t>(f.stride) * static_cast<std::size_t>(f.height)
                   > d.chunk->size)
            return;
        onFrame(f);
    }

    // Members not set here stay null, and PipeWire skips those events.
    static pw_stream_events Events()
    {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = OnState;
        e.param_changed = OnParam;
        e.process = OnProcess;
        return e;
    }
};

ScreenCast::ScreenCast(std::uint32_t node, std::function<void(const FrameView &)> onFrame)
    : p(std::make_unique<PipeWire>())
{
    // Must come before any other PipeWire call.
    pw_init(nullptr, nullptr);
    p->onFrame = std::move(onFrame);
    p->loop = pw_loop_new(nullptr);
    if (!p->loop)
        throw std::runtime_error("cannot make a PipeWire loop");
    // Makes this thread the loop's owner; Dispatch has to be called from the same one, and the
    // destructor leaves the loop again.
    pw_loop_enter(p->loop);
    p->context = pw_context_new(p->loop, nullptr, 0);
    p->core = p->context ? pw_context_connect(p->context, nullptr, 0) : nullptr;
    if (!p->core)
        throw std::runtime_error("cannot connect to PipeWire (is it running in the session?)");
    p->stream = pw_stream_new(p->core, "bench-screencast",
                              pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!p->stream)
        throw std::runtime_error("cannot make a PipeWire stream");
    // The listener keeps a pointer to this table, not a copy, so it is static. It holds no
    // per-stream state; the callbacks find theirs through the data pointer.
    static const pw_stream_events events = PipeWire::Events();
    pw_stream_add_listener(p->stream, &p->listener, &events, p.get());
    std::uint8_t buffer[1024];
    spa_pod_builder b{};
    spa_pod_builder_init(&b, buffer, sizeof buffer);
    const spa_pod *params[] = {EnumFormat(b)};
    // MAP_BUFFERS has PipeWire map memfd buffers, so that their data pointer is set; Deliver drops
    // buffers without one.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT
                                                    | PW_STREAM_FLAG_MAP_BUFFERS);
    if (pw_stream_connect(p->stream, PW_DIRECTION_INPUT, node, flags, params, 1) < 0)
        throw std::runtime_error("cannot connect to the screencast's PipeWire node");
}

ScreenCast::~ScreenCast()
{
    // Torn down in reverse order of creation, as each object uses the one made before it: stream,
    // core, context, loop.
    if (p->stream)
        pw_stream_destroy(p->stream);
    if (p->core)
        pw_core_disconnect(p->core);
    if (p->context)
        pw_context_destroy(p->context);
    if (p->loop) {
        pw_loop_leave(p->loop);
        pw_loop_destroy(p->loop);
    }
}

int ScreenCast::Fd() const
{
    return pw_loop_get_fd(p->loop);
}

void ScreenCast::Dispatch()
{
    // A timeout of 0 handles what is ready and returns at once; waiting is the caller's part, by
    // polling Fd(). onFrame runs inside this call.
    pw_loop_iterate(p->loop, 0);
    if (!p->error.empty())
        throw std::runtime_error(p->error);
}

const StreamFormat *ScreenCast::Format() const
{
    // Points into this object, so it is valid only as long as the ScreenCast, and a renegotiation
    // changes the values behind it.
    return p->negotiated ? &p->format : nullptr;
}

} // namespace bench
