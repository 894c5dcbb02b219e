// Start-up, elaboration, run and finish, with the two recovery points for fatal errors.
#include "program.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "command_line.h"
#include "diagnostics.h"
#include "kernel.h"
#include "rti_walk.h"
#include "wave/wave_writer.h"

namespace rt {

namespace {

// The flag string of the model: the third and fourth characters must match the runtime's
// code generation, the fifth selects the time resolution (femtoseconds for "-" and "f").
void check_flag_string(const char *flags) {
    if (flags == nullptr || flags[0] == '\0' || flags[1] == '\0' || flags[2] != 'i' || flags[3] != 'T')
        fatal_inconsistent_flags();
    switch (flags[4]) {
    case '-': case 'f': case 'p': case 'n': case 'u': case 'm': case 's':
        break;
    default:
        fatal_unhandled_time_resolution();
    }
}

// Opens every requested waveform file before anything runs.
void open_wave_files(Kernel &kernel, const RunOptions &options) {
    if (!options.vcd.empty())
        kernel.add_wave_writer(make_vcd_writer({options.vcd, options.vcd_enums}));
    if (!options.vcdgz.empty())
        kernel.add_wave_writer(make_vcdgz_writer({options.vcdgz, options.vcd_enums}));
    if (!options.fst.empty())
        kernel.add_wave_writer(make_fst_writer({options.fst, true}));
}

}  // namespace

int run_program(int argc, const char *const *argv, const ModelEntry &model) {
    set_program_name(argc > 0 && argv[0] != nullptr ? argv[0] : "lumivex_tb");

    RunOptions options;
    try {
        options = parse_command_line(argc, argv);
        if (options.help) {
            const std::string text = help_text();
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            return 0;
        }
        check_flag_string(model.flag_string);
    } catch (FatalError &) {
        return 1;
    }

    std::optional<Kernel> kernel;
    try {
        kernel.emplace(options);
        if (!options.no_run)
            open_wave_files(*kernel, options);
    } catch (FatalError &) {
        return 1;
    }

    try {
        model.elaborate();
        kernel->end_elaboration();
    } catch (FatalError &) {
        error_during_elaboration();
        return 1;
    }

    if (options.no_run)
        return 0;

    try {
        kernel->start_waves(build_hierarchy(TopInfo{kernel->top_architecture(), kernel->top_instance()}));
        kernel->run();
        kernel->finish();
    } catch (FatalError &) {
        try {
            kernel->finish();
        } catch (FatalError &) {
        }
        simulation_failed();
        return 1;
    }
    return 0;
}

}  // namespace rt
