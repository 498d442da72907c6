// The update check's texts as Korvale's string table has them.
#pragma once

#include "update/update_list.h"

namespace kvl::update {

inline UpdateTexts EnglishTexts() {
  UpdateTexts t;
  t.Check = "&Check";
  t.CheckHint = "Click here to begin checking";
  t.Abort = "&Abort";
  t.AbortHint = "Abort the current checking";
  t.Reading = "Reading informations...";
  t.ReadingFormat = "Reading informations...%s";
  t.Done = "Done";
  t.Aborted = "Aborted by user";
  t.Failed = "An error occured while reading informations! Please check your internet connection.";
  t.Analysing = "Analysing informations...";
  t.Available = "The following softwares available";
  t.Name = "Software name: %s";
  t.Version = "Version: %s";
  t.Date = "Release date: %s";
  t.Size = "File size: %s";
  t.Brief = "Brief:";
  t.Total = "%d softwares total";
  t.Finished = "Finished";
  return t;
}

}  // namespace kvl::update
