// Start-up, elaboration, waveform set-up, run and finish, with the recovery points for fatal
// errors: the elaboration's ("error during elaboration"), the set-up's (the error alone) and the
// run's (finish steps, then "simulation failed").
#include "program.h"

#include <sys/stat.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "command_line.h"
#include "diagnostics.h"
#include "interrupts.h"
#include "kernel.h"
#include "rti_walk.h"
#include "time_resolution.h"
#include "wave/byte_sink.h"
#include "wave/wave_opt.h"
#include "wave/wave_writer.h"

namespace rt {

namespace {

// The flag string of the model: the third and fourth characters must match the runtime's
// code generation, the fifth selects the time resolution (femtoseconds for "-" and "f"), the
// unit of every time value the model hands over.
void check_flag_string(const char *flags) {
    if (flags == nullptr || flags[0] == '\0' || flags[1] == '\0' || flags[2] != 'i' || flags[3] != 'T')
        fatal_inconsistent_flags();
    const std::optional<TimeResolution> resolution = resolution_of_flag(flags[4]);
    if (!resolution)
        fatal_unhandled_time_resolution();
    select_time_resolution(*resolution);
}

// Two outputs in one file would overwrite each other: refuse the same path (or two paths of one
// existing file) given to two options.
void check_distinct_outputs(const RunOptions &options) {
    const std::pair<const char *, const std::string *> outputs[] = {
        {"--vcd=", &options.vcd}, {"--vcdgz=", &options.vcdgz}, {"--fst=", &options.fst},
        {"--write-wave-opt=", &options.write_wave_opt}};
    const auto same_file = [](const std::string &a, const std::string &b) {
        if (a == b)
            return true;
        struct stat sa {}, sb {};
        return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
               sa.st_ino == sb.st_ino;
    };
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const std::string &a = *outputs[i].second;
        if (a.empty() || a == "-")
            continue;
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            const std::string &b = *outputs[j].second;
            if (!b.empty() && b != "-" && same_file(a, b))
                fatal_same_output_file(b, outputs[i].first, outputs[j].first);
        }
    }
}

// Every waveform path must be writable before any file is truncated, so that an error about one
// file leaves every other existing file as it was. Files that the check itself created are
// removed again when a later one fails.
void probe_wave_files(const RunOptions &options) {
    const std::pair<const std::string *, bool> files[] = {
        {&options.vcd, false}, {&options.vcdgz, false}, {&options.fst, true}};
    std::vector<std::string> created;
    try {
        for (const auto &[path, regular_only] : files)
            if (!path->empty() && probe_output_file(*path, regular_only))
                created.push_back(*path);
    } catch (FatalError &) {
        for (const std::string &path : created)
            std::remove(path.c_str());
        throw;
    }
}

// The hierarchy that the waveform files record: everything, or what --read-wave-opt selects.
// --write-wave-opt lists it. Then every requested file is opened.
HierScope set_up_waves(Kernel &kernel, const RunOptions &options) {
    check_distinct_outputs(options);
    HierScope top = build_hierarchy(TopInfo{kernel.top_architecture(), kernel.top_instance()});
    if (!options.read_wave_opt.empty())
        top = select_signals(top, options.read_wave_opt);
    if (!options.write_wave_opt.empty())
        write_wave_opt_file(options.write_wave_opt, top);
    probe_wave_files(options);
    if (!options.vcd.empty())
        kernel.add_wave_writer(make_vcd_writer({options.vcd, options.vcd_enums}));
    if (!options.vcdgz.empty())
        kernel.add_wave_writer(make_vcdgz_writer({options.vcdgz, options.vcd_enums}));
    if (!options.fst.empty())
        kernel.add_wave_writer(make_fst_writer({options.fst, true}));
    return top;
}

// Status of a run that ended normally: 1 when a diagnostic could not be written.
int normal_status() { return diagnostics_output_failed() ? 1 : 0; }

}  // namespace

int run_program(int argc, const char *const *argv, const ModelEntry &model) {
    hold_closed_standard_streams();
    set_program_name(argc > 0 && argv[0] != nullptr ? argv[0] : "lumivex_tb");
    install_interrupt_handlers();
    select_time_resolution(*resolution_of_flag('f'));

    RunOptions options;
    try {
        options = parse_command_line(argc, argv);
        if (options.help) {
            const std::string text = help_text();
            std::fwrite(text.data(), 1, text.size(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (!options.wave.empty())
            fatal_option_not_provided("--wave");
        check_flag_string(model.flag_string);
        // The command line gives femtoseconds; the kernel counts in the model's unit.
        if (options.stop_time)
            options.stop_time = femtoseconds_to_units(*options.stop_time);
    } catch (FatalError &) {
        return 1;
    }

    std::optional<Kernel> kernel;
    kernel.emplace(options);
    try {
        model.elaborate();
        kernel->end_elaboration();
    } catch (FatalError &) {
        error_during_elaboration();
        return 1;
    }
    if (options.no_run)
        return normal_status();

    HierScope top;
    try {
        top = set_up_waves(*kernel, options);
    } catch (FatalError &) {
        return 1;
    }

    RunEnd end;
    try {
        kernel->start_waves(top);
        end = kernel->run();
        kernel->finish();
    } catch (FatalError &) {
        try {
            kernel->finish();
        } catch (FatalError &) {
        }
        simulation_failed();
        return 1;
    }
    // Reported after the finish steps, so that a VCD written to standard output stays whole.
    switch (end) {
    case RunEnd::interrupted:
        info_interrupted(kernel->now(), interrupt_signal);
        return 128 + interrupt_signal;
    case RunEnd::stop_time:
        info_stopped_by_stop_time(kernel->now());
        break;
    case RunEnd::stop_delta:
        info_stopped_by_stop_delta(kernel->now(), options.stop_delta);
        break;
    case RunEnd::finished:
        break;
    }
    return normal_status();
}

}  // namespace rt
