// SPDX-License-Identifier: Apache-2.0
#include "driver/output_files.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "driver/output.h"
#include "os/error.h"
#include "text/text.h"

namespace m2order {
namespace {

// The files the run read: the redirection file, when there was one, every
// source, and every definition module.
std::vector<std::string> InputsOf(const Traversal& traversal, const LoadResult& loaded,
                                  const std::string& redirectionFile) {
  std::vector<std::string> inputs;
  if (!loaded.absent) inputs.push_back(redirectionFile);
  for (const ModuleIndex module : traversal.order()) {
    const ModuleEntry& entry = traversal.modules()[module];
    inputs.emplace_back(entry.sourcePath);
    const std::string_view definitionPath = traversal.modules().definitionPath(module);
    if (!definitionPath.empty()) inputs.emplace_back(definitionPath);
  }
  return inputs;
}

// Reports, and returns true, when one of `outputs` is one of `inputs`, as
// the system tells files apart: writing it would destroy what was read.
bool OutputIsInput(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                   FileSystem& fileSystem, ErrorSink& errors) {
  std::vector<FileId> outputIds(outputs.size());
  bool anyThere = false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    anyThere |= fileSystem.IdentifyFile(outputs[i], &outputIds[i]) && outputIds[i].exists();
  }
  if (!anyThere) return false;
  for (const std::string& input : inputs) {
    FileId inputId;
    if (!fileSystem.IdentifyFile(input, &inputId)) continue;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (outputIds[i].exists() && outputIds[i] == inputId) {
        errors.Report("cannot write " + outputs[i] + ": it is " + input + ", which this run reads");
        return true;
      }
    }
  }
  return false;
}

// Sets *rule to the dependency file for `target`: it depends on `inputs`
// and on the directories searched in vain, each named once as the file
// system names it for a dependency file. Reports a path that cannot be
// written there, and returns false.
bool DependencyRule(const std::string& target, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& searchedInVain, FileSystem& fileSystem,
                    const std::string& depfile, std::string* rule, ErrorSink& errors) {
  std::vector<Prerequisite> prerequisites;
  std::unordered_set<std::string> named;
  const auto add = [&](std::string_view path, bool directory) {
    std::string name = fileSystem.DependencyPath(path);
    if (named.insert(name).second) prerequisites.push_back({std::move(name), directory});
  };
  for (const std::string& input : inputs) add(input, false);
  for (const std::string& directory : searchedInVain) add(fileSystem.Resolve(directory), true);
  UnwritablePath unwritable;
  if (FormatDepfile(target, prerequisites, rule, &unwritable)) return true;
  errors.Report("cannot write " + depfile + ": the path " + Printable(unwritable.path) + " " +
                unwritable.reason + ", which make and ninja cannot both read in a dependency file");
  return false;
}

}  // namespace

bool LeadToOneFile(FileSystem& fileSystem, const std::string& a, const std::string& b) {
  if (a == b) return true;
  FileId first;
  FileId second;
  return fileSystem.IdentifyFile(a, &first) && fileSystem.IdentifyFile(b, &second) &&
         first == second;
}

bool WriteOutputFiles(const Options& options, std::string_view text, const Traversal& traversal,
                      const LoadResult& loaded, const std::string& redirectionFile,
                      FileSystem& fileSystem, ErrorSink& errors) {
  const std::vector<std::string> inputs = InputsOf(traversal, loaded, redirectionFile);
  std::vector<std::string> outputPaths = {options.outputFile};
  if (!options.depfile.empty()) outputPaths.push_back(options.depfile);
  if (OutputIsInput(outputPaths, inputs, fileSystem, errors)) return false;

  std::vector<Output> outputs;
  std::string rule;
  if (!options.depfile.empty()) {
    if (!DependencyRule(options.outputFile, inputs, traversal.searchedInVain(), fileSystem,
                        options.depfile, &rule, errors)) {
      return false;
    }
    outputs.push_back({options.depfile, rule});
  }
  // The result goes in place last, so that it is older neither than its
  // dependency file nor than a directory that file was renamed into.
  outputs.push_back({options.outputFile, text});
  std::size_t failed = 0;
  const int error = fileSystem.WriteOutputs(outputs, &failed);
  if (error == 0) return true;
  errors.Report("cannot write " + std::string(outputs[failed].path) + ": " + ErrorText(error));
  return false;
}

}  // namespace m2order
