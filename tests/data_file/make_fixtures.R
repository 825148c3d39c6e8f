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
# make_fixtures.py writes the same data as pandas and a spreadsheet program do, from r_long.csv;
# run this first. The tests only read the result; regenerating it needs R with the Debian
# package r-cran-tidyr. Run from this folder:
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
lines <- c(ncol(conditions) - 1, nrow(conditions))
for (time in names(conditions)) {
  lines <- c(lines, time, conditions[[time]])
}
con <- file(out("chick_weight.txt"), "wb")
writeBin(charToRaw(paste0(lines, "\r\n", collapse = "")), con)
close(con)
