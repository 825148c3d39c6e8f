# Writes the data file fixtures R writes, in fixtures/: the weights of the chicks of R's
# ChickWeight measured at all twelve times (45 of the 50; the others' missing weights would be
# NA), as R users keep and write them:
#   chick_weight.txt                the worksheet file of the data: 12 conditions (the times),
#                                   45 subjects, as every file below must read
#   r_long.csv                      the long table, write.csv(row.names = FALSE)
#   r_pivot_wider.csv               tidyr's pivot_wider(names_from = Time), row.names = FALSE:
#                                   "Chick","0","2",...
#   r_pivot_wider_row_names.csv     the same with write.csv's row names: "","Chick","0",...
#   r_reshape.csv                   base R's reshape(direction = "wide"), row.names = FALSE:
#                                   "Chick","weight.0","weight.2",...
#   r_reshape_row_names.csv         the same with its row names (1, 13, 25, ...)
#   r_conditions_row_names.csv      a data frame of the conditions alone, write.csv's default:
#                                   its row names 1, 2, ... are the only ids
#   r_conditions.csv                the same with row.names = FALSE: no ids
# and a factorial design, afex's obk.long (O'Brien & Kaiser: 16 subjects in 3 treatments x 2
# genders, unequal groups, each measured in 3 phases x 5 hours), as R users write it:
#   r_obk.txt                       the worksheet file of its 15 conditions (phase x hour, the
#                                   hour varying fastest, labelled "pre_1", "pre_2", ...)
#   r_obk_long.csv                  obk.long itself, write.csv(row.names = FALSE): id, treatment,
#                                   gender, age, phase, hour, value
#   r_obk_wide.csv                  pivot_wider(id_cols = c(id, treatment, gender),
#                                   names_from = c(phase, hour)): "id","treatment","gender",
#                                   "pre_1",...
# make_fixtures.py writes the same data as pandas and a spreadsheet program do, from r_long.csv
# and r_obk_long.csv; run this first. The tests only read the result; regenerating it needs R
# with the Debian packages r-cran-tidyr and r-cran-afex. Run from this folder:
#   Rscript make_fixtures.R
suppressPackageStartupMessages(library(tidyr))

out <- function(name) file.path("fixtures", name)

cw <- as.data.frame(datasets::ChickWeight)
complete <- names(which(table(cw$Chick) == 12))
cw <- cw[cw$Chick %in% complete, c("Chick", "Time", "weight")]
cw$Chick <- factor(as.character(cw$Chick), levels = unique(as.character(cw$Chick)))
rownames(cw) <- NULL

write.csv(cw, out("r_long.csv"), row.names = FALSE)

wide <- pivot_wider(cw, names_from = Time, values_from = weight)
write.csv(wide, out("r_pivot_wider.csv"), row.names = FALSE)
write.csv(wide, out("r_pivot_wider_row_names.csv"))

reshaped <- reshape(cw, idvar = "Chick", timevar = "Time", direction = "wide")
write.csv(reshaped, out("r_reshape.csv"), row.names = FALSE)
write.csv(reshaped, out("r_reshape_row_names.csv"))

conditions <- as.data.frame(wide[, -1], check.names = FALSE)
write.csv(conditions, out("r_conditions_row_names.csv"))
write.csv(conditions, out("r_conditions.csv"), row.names = FALSE)

# The worksheet file: k - 1, n, then each condition's label and values, CR LF.
write_worksheet <- function(conditions, name) {
  lines <- c(ncol(conditions) - 1, nrow(conditions))
  for (label in names(conditions)) {
    lines <- c(lines, label, conditions[[label]])
  }
  con <- file(out(name), "wb")
  writeBin(charToRaw(paste0(lines, "\r\n", collapse = "")), con)
  close(con)
}
write_worksheet(conditions, "chick_weight.txt")

data(obk.long, package = "afex")
write.csv(obk.long, out("r_obk_long.csv"), row.names = FALSE)
obk_wide <- pivot_wider(obk.long, id_cols = c(id, treatment, gender),
                        names_from = c(phase, hour), values_from = value)
write.csv(obk_wide, out("r_obk_wide.csv"), row.names = FALSE)
write_worksheet(as.data.frame(obk_wide[, -(1:3)], check.names = FALSE), "r_obk.txt")
