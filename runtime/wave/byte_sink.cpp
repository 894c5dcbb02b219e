// Byte sinks of the waveform writers: an output file written with write(2), and the same with a
// gzip stream made by zlib's deflate in between. Both report write and close failures as fatal
// errors naming the file, and both write through write_fully, so that an interrupt ends a write
// blocked on a pipe.
#include "wave/byte_sink.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <utility>

#include "diagnostics.h"

namespace rt {

namespace {

class FileSink : public ByteSink {
public:
    explicit FileSink(OutputFile file) : m_file(std::move(file)) {}

    void flush(const char *data, std::size_t size) override { write_out(data, size); }
    void close() override { complete(); }

protected:
    bool stopped() const { return m_failed || m_abandoned || m_closed; }

    void write_out(const char *data, std::size_t size) {
        if (stopped())
            return;
        // Diagnostics share standard output: theirs must leave before the waveform text.
        if (m_file.fd() == STDOUT_FILENO)
            std::fflush(stdout);
        const int result = write_fully(m_file.fd(), data, size, m_file.may_block());
        if (result < 0)
            m_abandoned = true;
        else if (result != 0)
            fail(FileAction::write_wave, result);
    }

    // Closes the file and gives it its name; a failed or abandoned file is only removed.
    void complete() {
        if (m_closed)
            return;
        m_closed = true;
        if (m_failed || m_abandoned) {
            m_file.discard();
            return;
        }
        if (const int error_number = m_file.close_descriptor(); error_number != 0)
            fail(FileAction::close_wave, error_number);
        if (const int error_number = m_file.commit(); error_number != 0)
            fail(FileAction::replace_wave, error_number);
    }

    [[noreturn]] void fail(FileAction action, int error_number) {
        m_failed = true;
        m_file.discard();
        fatal_file_error(action, m_file.path(), error_number);
    }

    [[noreturn]] void fail(FileAction action, std::string_view reason) {
        m_failed = true;
        m_file.discard();
        fatal_file_problem(action, m_file.path(), reason);
    }

private:
    OutputFile m_file;        // the output, written once and named at the end
    bool m_failed = false;    // an error has been reported: write nothing more
    bool m_abandoned = false; // an interrupt gave up a blocked write: write nothing more
    bool m_closed = false;    // close has run
};

class GzipSink final : public FileSink {
public:
    explicit GzipSink(OutputFile file) : FileSink(std::move(file)), m_out(new char[out_size]) {
        // Window bits 15 + 16: a gzip header and trailer around the deflate stream.
        if (deflateInit2(&m_stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            fail(FileAction::open_wave, ENOMEM);
        m_ready = true;
    }

    ~GzipSink() override {
        if (m_ready)
            deflateEnd(&m_stream);
    }

    void flush(const char *data, std::size_t size) override {
        while (size > 0 && !stopped()) {
            const unsigned chunk = size > UINT_MAX / 2 ? UINT_MAX / 2 : static_cast<unsigned>(size);
            m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
            m_stream.avail_in = chunk;
            deflate_all(Z_NO_FLUSH);
            data += chunk;
            size -= chunk;
        }
    }

    void close() override {
        if (!stopped()) {
            m_stream.next_in = nullptr;
            m_stream.avail_in = 0;
            deflate_all(Z_FINISH);
        }
        complete();
    }

private:
    static constexpr std::size_t out_size = 128 * 1024;  // compressed bytes per write

    // Runs deflate until it has taken all input (and, with Z_FINISH, ended the stream), writing
    // out each full buffer.
    void deflate_all(int mode) {
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef *>(m_out.get());
            m_stream.avail_out = out_size;
            const int status = deflate(&m_stream, mode);
            if (status == Z_STREAM_ERROR)
                fail(FileAction::write_wave, m_stream.msg != nullptr ? m_stream.msg : "zlib stream error");
            write_out(m_out.get(), out_size - m_stream.avail_out);
            if (stopped() || (mode == Z_FINISH ? status == Z_STREAM_END : m_stream.avail_out != 0))
                return;
        }
    }

    z_stream m_stream{};             // zlib's state
    std::unique_ptr<char[]> m_out;   // compressed bytes waiting for their write
    bool m_ready = false;            // deflateInit2 succeeded: deflateEnd is due
};

}  // namespace

std::unique_ptr<ByteSink> make_file_sink(OutputFile file) {
    return std::make_unique<FileSink>(std::move(file));
}

std::unique_ptr<ByteSink> make_gzip_sink(OutputFile file) {
    return std::make_unique<GzipSink>(std::move(file));
}

}  // namespace rt
