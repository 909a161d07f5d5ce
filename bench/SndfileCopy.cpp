// sndfile-copy IN OUT [BLOCK]: reads IN and writes OUT in its format and at its rate, BLOCK frames
// at a time as float samples, with no processing: what reading and writing a file costs alone.
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: sndfile-copy IN OUT [BLOCK]\n");
        return 2;
    }
    const long block = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 512;
    if (block <= 0) {
        std::fprintf(stderr, "sndfile-copy: the block must be a positive number of frames\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* in = sf_open(argv[1], SFM_READ, &info);
    if (in == nullptr) {
        std::fprintf(stderr, "sndfile-copy: cannot read '%s': %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    SF_INFO outInfo = info;
    SNDFILE* out = sf_open(argv[2], SFM_WRITE, &outInfo);
    if (out == nullptr) {
        std::fprintf(stderr, "sndfile-copy: cannot write '%s': %s\n", argv[2], sf_strerror(nullptr));
        sf_close(in);
        return 1;
    }
    std::vector<float> samples(static_cast<size_t>(block) * static_cast<size_t>(info.channels));
    int status = 0;
    for (;;) {
        const sf_count_t read = sf_readf_float(in, samples.data(), block);
        if (read <= 0)
            break;
        if (sf_writef_float(out, samples.data(), read) != read) {
            std::fprintf(stderr, "sndfile-copy: writing '%s' failed\n", argv[2]);
            status = 1;
            break;
        }
    }
    sf_close(in);
    if (sf_close(out) != 0)
        status = 1;
    return status;
}
