// Start-up, elaboration, waveform set-up, run and finish, with the recovery points for fatal
// errors: the elaboration's ("error during elaboration"), the set-up's (the error alone) and the
// run's (finish steps, then "simulation failed").
#include "program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "command_line.h"
#include "diagnostics.h"
#include "interrupts.h"
#include "kernel.h"
#include "rti_walk.h"
#include "time_resolution.h"
#include "wave/output_file.h"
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

// One file named on the command line, and what it is.
struct NamedFile {
    const char *option;       // "--vcd=" and so on, for messages
    const std::string *path;  // as given
    FileIdentity identity;
};

// Decides what every file named on the command line is, before anything is created: two options
// that name one file (by any spelling, link or hard link) are refused, and so is a listing that
// already exists.
std::vector<NamedFile> identify_files(const RunOptions &options) {
    std::vector<NamedFile> files;
    if (!options.read_wave_opt.empty())
        files.push_back({"--read-wave-opt=", &options.read_wave_opt, identify_input(options.read_wave_opt)});
    const std::tuple<const char *, const std::string *, bool> outputs[] = {
        {"--vcd=", &options.vcd, true}, {"--vcdgz=", &options.vcdgz, false},
        {"--fst=", &options.fst, false}, {"--write-wave-opt=", &options.write_wave_opt, false}};
    for (const auto &[option, path, dash_is_standard_output] : outputs)
        if (!path->empty())
            files.push_back({option, path, identify_output(*path, dash_is_standard_output)});
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (files[i].identity == files[j].identity)
                fatal_same_output_file(*files[j].path, files[i].option, files[j].option);
    if (!options.write_wave_opt.empty() && files.back().identity.kind != FileIdentity::Kind::new_file)
        fatal_wave_opt_exists(options.write_wave_opt);
    return files;
}

const FileIdentity &identity_of(const std::vector<NamedFile> &files, const std::string &path) {
    for (const NamedFile &file : files)
        if (file.path == &path)
            return file.identity;
    std::abort();  // every requested path was identified
}

// The hierarchy that the waveform files record: everything, or what --read-wave-opt selects.
// Every waveform output is opened (into a private file where it is a regular one) and its writer
// created; only then is the --write-wave-opt listing written. An error on the way leaves every
// existing file as it was: the opened outputs are discarded with their writers.
HierScope set_up_waves(Kernel &kernel, const RunOptions &options) {
    const std::vector<NamedFile> files = identify_files(options);
    HierScope top = build_hierarchy(TopInfo{kernel.top_architecture(), kernel.top_instance()});
    if (!options.read_wave_opt.empty())
        top = select_signals(top, options.read_wave_opt);
    std::vector<std::unique_ptr<WaveWriter>> writers;
    if (!options.vcd.empty())
        writers.push_back(make_vcd_writer(
            OutputFile(options.vcd, identity_of(files, options.vcd), OutputUse::bytes), options.vcd_enums));
    if (!options.vcdgz.empty())
        writers.push_back(make_vcdgz_writer(
            OutputFile(options.vcdgz, identity_of(files, options.vcdgz), OutputUse::bytes), options.vcd_enums));
    if (!options.fst.empty())
        writers.push_back(make_fst_writer(
            OutputFile(options.fst, identity_of(files, options.fst), OutputUse::library_folder)));
    if (!options.write_wave_opt.empty())
        write_wave_opt_file(options.write_wave_opt, top);
    for (std::unique_ptr<WaveWriter> &writer : writers)
        kernel.add_wave_writer(std::move(writer));
    return top;
}

// Status of a run that ended normally: 1 when a diagnostic could not be written.
int normal_status() { return diagnostics_output_failed() ? 1 : 0; }

}  // namespace

int program_main(int argc, const char *const *argv, const ModelEntry &model) {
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
    } catch (Interrupted &) {
        info_interrupted(kernel->now(), interrupt_signal);
        return 128 + interrupt_signal;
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
