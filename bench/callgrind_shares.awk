# Reads two callgrind output files (a long run, then a short run of the same program) and prints
# the difference of their exclusive instruction counts, one line per class and function:
#   class <TAB> class of the function <TAB> function <TAB> instructions
# (the two classes differ for code inlined across classes, such as the kernel's code that the
# model's processes reach through the shims).
# Classes: model, ieee (the standard packages), kernel (the kernel and the __rt_* shims), writers
# (the waveform writers and their byte sinks), rest.
#
# Notes:
# 1. With link-time optimisation the standard packages and the shims are inlined into the model's
#    functions, so a function's name alone misplaces them. Where the program has debug information,
#    callgrind gives each cost line its source file (fi=/fe= mark inlined code), and the file
#    decides the class; a cost line of a file outside the tree (a standard library header, libc)
#    takes the class of the function it was compiled into.
# 2. Without debug information every cost line falls back to its function's name.
# 3. The line after "calls=" holds the callee's inclusive cost, which the callee's own lines count
#    already: it is skipped, so every instruction is counted once.

function id_name(spec, table,    id, rest) {
  # spec is "(id) name" when the id is defined here, "(id)" when it is reused.
  if (spec !~ /^\(/) return spec
  id = substr(spec, 2, index(spec, ")") - 2)
  rest = substr(spec, index(spec, ")") + 2)
  if (rest != "") table[id] = rest
  return table[id]
}

function class_of_file(file) {
  if (file ~ /\/runtime\/ieee\//) return "ieee"
  if (file ~ /\/runtime\/wave\//) return "writers"
  if (file ~ /\/runtime\//) return "kernel"
  if (file ~ /\/(circuit|testbench)\//) return "model"
  return ""
}

function class_of_function(fn) {
  # A template's name begins with its return type: "rt::RunEnd rt::Kernel::run_cycles<...>()".
  sub(/^[A-Za-z_:<>]+ /, "", fn)
  if (fn ~ /^work__/ || fn ~ /model::/) return "model"
  if (fn ~ /^ieee__/ || fn ~ /^rt::ieee::/) return "ieee"
  if (fn ~ /^rt::Kernel::/ || fn ~ /^__rt_/) return "kernel"
  if (fn ~ /^rt::(\(anonymous namespace\)::)?[A-Za-z_:]*(Writer|Sink)/) return "writers"
  return "rest"
}

FNR == 1 { sign = (NR == 1) ? 1 : -1; skip_next = 0 }

/^fl=/ { base_file = id_name(substr($0, 4), files); file = base_file; next }
/^f[ie]=/ { file = id_name(substr($0, 4), files); next }
/^fn=/ {
  fn = id_name(substr($0, 4), fns)
  fn_class = class_of_function(fn)
  file = base_file
  next
}
/^c(fl|fi)=/ { id_name(substr($0, 5), files); next }
/^cfn=/ { id_name(substr($0, 5), fns); next }
/^calls=/ { skip_next = 1; next }
/^[0-9+*-]/ {
  if (skip_next) { skip_next = 0; next }
  cls = class_of_file(file)
  if (cls == "") cls = fn_class
  cost[cls SUBSEP fn_class SUBSEP fn] += sign * $NF
  next
}

END {
  for (key in cost) {
    split(key, part, SUBSEP)
    if (cost[key] != 0) printf "%s\t%s\t%s\t%d\n", part[1], part[2], part[3], cost[key]
  }
}
